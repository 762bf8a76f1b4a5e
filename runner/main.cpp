#include "app/app.h"

int main(int argc, char **argv) { return vexoraMain(argc, argv); }
