#pragma once

// The program's body: the single-instance guard (a second launch hands its
// link to the main instance and ends with 0), then the application. Floating
// windows pass without the guard.
int rodarVexoraZade(int argc, char **argv);
