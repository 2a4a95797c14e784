// Writes a realistic data folder for the page's benchmark (support/data_folder.hpp: every record
// kind, in 20 projects), for a given number of tasks, into a folder that must not hold one yet.
//
//     page_folder TASKS DIR
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "support/data_folder.hpp"

namespace {

// The projects the page's benchmark spreads the tasks over.
constexpr int kProjects = 20;

}  // namespace

int main(int argc, char** argv) {
  int tasks = 0;
  if (argc != 3 ||
      std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), tasks).ec != std::errc{} ||
      tasks < 1) {
    std::fprintf(stderr, "usage: %s TASKS DIR\n", argv[0]);
    return 2;
  }
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::path(argv[2]) / "tasks", error)) {
    std::fprintf(stderr, "%s already holds tasks\n", argv[2]);
    return 1;
  }
  const tessel::bench::FolderShape shape{.tasks = tasks, .project_count = kProjects};
  if (!tessel::bench::FolderGenerator(argv[2], shape).write_all()) {
    std::fprintf(stderr, "the folder could not be written\n");
    return 1;
  }
  return 0;
}
