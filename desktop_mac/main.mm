#include "shell/run.hpp"

int main() {
  vantorel::run();
}
