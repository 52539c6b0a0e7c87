#include "desktop_mac/run.h"

int main() {
  vantorel::run();
}
