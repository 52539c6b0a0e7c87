#include "app/run.hpp"

int main() {
  vantorel::run();
}
