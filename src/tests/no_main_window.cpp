// Tessel's start-up with a configuration whose only window is not labelled "main", so that the
// set-up step's failure can be seen from outside.
#include "shell/run.hpp"

namespace {

tessel::config::Context without_main_window(tessel::config::AssetTable assets) {
  tessel::config::Context context = tessel::run::generated_context(assets);
  for (tessel::config::WindowConfig& window : context.windows) window.label = "Main";
  return context;
}

}  // namespace

int main(int argc, char** argv) { return tessel::main(argc, argv, without_main_window); }
