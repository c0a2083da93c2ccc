/*
 * Stores the process arguments first, because run_app reads them back.
 */
#include "app/run_app.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  tavro::platform::set_process_arguments(argc, argv);
  tavro::app::run_app();
}
