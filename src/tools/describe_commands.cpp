// Build-time tool: writes the command descriptions out as JSON, for the page's generated client.
//
//   describe_commands [OUTPUT.json]
//
// writes to OUTPUT.json, or to standard output when no file is named.
// The output holds "commands" (the 142 commands in table order: name, documentation, arguments as
// snake-case names with their described types, and the answer) and "types" (every transfer record
// those types reach, by its full path, with its shape). It only writes what descriptions_json
// returns, so the page's client follows the backend's declarations.
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "command_registry/descriptions_json.hpp"

int main(int argc, char** argv) {
  const nlohmann::ordered_json output = tessel::command_registry::descriptions_json();
  if (argc < 2) {
    std::cout << output.dump(2) << "\n";
    return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
  }
  std::ofstream file(argv[1], std::ios::trunc);
  file << output.dump(2) << "\n";
  if (!file.flush()) {
    std::cerr << "describe_commands: cannot write " << argv[1] << "\n";
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
