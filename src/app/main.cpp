/*
 * Entry point: passes the arguments to RunApplication and returns its result as the exit status.
 */
#include "app/Application.h"

int main(int argc, char** argv) {
  return sorbeth::RunApplication(argc, argv);
}
