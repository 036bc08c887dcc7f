/*
 * Runs the main window once, then exits with status zero.
 */
#include "app/qt/kestrune_app.h"

int main(int argc, char** argv) {
    CKestruneApp app(argc, argv);
    app.InitInstance();
    return 0;
}
