// Tessel: one window showing the app's page, its commands served by the backend.
#include "shell/run.hpp"

int main(int argc, char** argv) { return tessel::main(argc, argv, tessel::run::generated_context); }
