#include "menu/run_menu.h"

int main() {
    RunMenu();
}
