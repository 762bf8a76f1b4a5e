#!/bin/sh
echo $1
cd $PASTA
