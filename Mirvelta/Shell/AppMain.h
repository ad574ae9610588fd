#pragma once

// Program entry: builds the application and its one controller and runs the event loop.
int runMirvelta(int argc, char **argv);
