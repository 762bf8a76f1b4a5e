#pragma once

// A password field tells a screen reader its name and that it is one, never
// its text nor how long the text is: the screen shows dots, and what is read
// aloud or copied out of the accessibility tree must not be more. Installed
// once, before the first screen is built.
void instalarCampoDeSenhaAcessivel();
