/*
 * Passes the arguments to runMirvelta, whose result becomes the exit code.
 */
#include "Shell/AppMain.h"

int main(int argc, char **argv) { return runMirvelta(argc, argv); }
