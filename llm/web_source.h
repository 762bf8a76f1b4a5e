#pragma once

// The cited web page is the shared record of the message layer.
#include "data/web_source.h"
