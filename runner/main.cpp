// The korvel host program: makes the application, the main window, loads the app module from the
// data/ folder beside the executable and runs the event loop.
#include <QApplication>

#include "runner_main.h"

int main(int argc, char **argv)
{
    return korvel::runner::runnerMain(argc, argv);
}
