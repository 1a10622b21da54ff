/*
 * Creates a unique directory under the system temp folder with mkdtemp, makes bin and
 * Resources/data inside it, and can copy the test font into the data folder. The destructor
 * deletes the whole tree.
 */
#include "TempBundle.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempBundle::TempBundle(bool withFont) {
    std::string pattern = (fs::temp_directory_path() / "quorlex-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in the string's own buffer, so pattern then holds the created
    // path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(binDir());
    fs::create_directories(dataDir());
    if (withFont) fs::copy_file(QUORLEX_TEST_FONT, dataFile("DIN Alternate Bold.ttf"));
}

TempBundle::~TempBundle() {
    std::error_code ec;
    // Owner permissions are restored first, so remove_all still works when a test took them away.
    // Errors go into ec, so the destructor never throws.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
}

std::string TempBundle::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void TempBundle::writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
