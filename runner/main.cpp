/*
 * Hands the process straight to rodarVexoraZade and returns its exit code.
 */
#include "runner/programa.h"

int main(int argc, char **argv) { return rodarVexoraZade(argc, argv); }
