// The shared temporary folder of one test, plus small file helpers for setting up a data folder.
#pragma once

#include "tessel/test_support/files.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::store::testing {

using test_support::exists;
using test_support::make_folder;
using test_support::mode_of;
using test_support::read_file_or_missing;
using test_support::TempFolder;
using test_support::write_file;

}  // namespace tessel::store::testing
