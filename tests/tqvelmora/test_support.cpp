#include "test_support.h"

namespace tqvtest {

std::filesystem::path data_dir() { return TQV_TEST_DATA_DIR; }

} // namespace tqvtest
