/*
 * Resolves file names against a process-wide data folder root and wraps file access around it.
 * ofToDataPath joins relative names to the root; ofFile is an fstream that stores its path already
 * resolved when opened, so later root changes do not move an open file. ofBuffer gathers bytes
 * whole from a stream, and the ofFilePath helpers split paths and create folders through
 * boost::filesystem.
 */
#include "ofFileUtils.h"

#include <boost/filesystem.hpp>

namespace fs = boost::filesystem;

namespace {
// Function-local static, so the default "data/" exists before any caller; it is relative to the
// working directory.
std::string& dataRoot() {
    static std::string root = "data/";
    return root;
}
}  // namespace

void ofSetDataPathRoot(const std::string& root) { dataRoot() = root; }
std::string ofGetDataPathRoot() { return dataRoot(); }

std::string ofToDataPath(const std::string& path, bool makeAbsolute) {
    std::string result;
    const std::string& root = dataRoot();
    // The root as a folder: a root "data" must not swallow "database.xml".
    const std::string folder = root.empty() || root.back() == '/' ? root : root + "/";
    // With root "data" the folder is "data/": "data/font.ttf" is kept as is, while "database.xml"
    // becomes "data/database.xml".
    const bool underRoot = !root.empty() && (path == root || path.compare(0, folder.size(), folder) == 0);
    if (ofFilePath::isAbsolute(path) || underRoot) {
        result = path;
    } else {
        // An empty root gives an empty folder, so a relative path comes back unchanged.
        result = folder + path;
    }
    if (makeAbsolute) {
        boost::system::error_code ec;
        // Joined to the working directory, then "." and ".." are collapsed without touching the
        // disk: "data/./a/../b.txt" becomes "<cwd>/data/b.txt".
        fs::path abs = fs::absolute(fs::path(result));
        result = abs.lexically_normal().string();
    }
    return result;
}

bool ofBuffer::set(std::istream& stream, std::size_t ioBlockSize) {
    bytes_.clear();
    // A zero-sized block would read nothing each round, so it falls back to 1024.
    if (ioBlockSize == 0) ioBlockSize = 1024;
    std::vector<char> block(ioBlockSize);
    while (stream.good()) {
        stream.read(block.data(), static_cast<std::streamsize>(ioBlockSize));
        std::streamsize got = stream.gcount();
        // The last read is short but gcount still counts it: 2500 bytes in blocks of 1024 arrive
        // as 1024, 1024, 452, then end of file stops the loop.
        if (got <= 0) break;
        bytes_.insert(bytes_.end(), block.data(), block.data() + got);
    }
    return true;
}

std::string ofBuffer::getText() const {
    std::size_t n = 0;
    while (n < bytes_.size() && bytes_[n] != '\0') ++n;
    return std::string(bytes_.data(), n);
}

ofFile::ofFile(const std::string& path, Mode mode, bool binary) { open(path, mode, binary); }

ofFile::~ofFile() { close(); }

bool ofFile::open(const std::string& path, Mode mode, bool binary) {
    // Reopening first closes any stream left from a previous open.
    close();
    path_ = ofToDataPath(path);
    mode_ = mode;
    binary_ = binary;
    std::ios_base::openmode flags = binary ? std::ios::binary : std::ios::openmode{};
    switch (mode) {
        case Reference:
            // Only resolves the path and opens no stream, so exists, isFile and the name getters
            // still work.
            return true;
        case ReadOnly:
            // A missing file or a folder answers false before any open is tried.
            if (!isFile()) return false;
            flags |= std::ios::in;
            break;
        case WriteOnly:
            ofFilePath::createEnclosingDirectory(path_);
            flags |= std::ios::out | std::ios::trunc;
            break;
        case ReadWrite:
            ofFilePath::createEnclosingDirectory(path_);
            // in|out without trunc does not create a file, so on a missing file the stream stays
            // closed and open answers false.
            flags |= std::ios::in | std::ios::out;
            break;
        case Append:
            ofFilePath::createEnclosingDirectory(path_);
            flags |= std::ios::out | std::ios::app;
            break;
    }
    std::fstream::open(path_, flags);
    return is_open();
}

void ofFile::close() {
    if (is_open()) std::fstream::close();
}

bool ofFile::exists() const {
    if (path_.empty()) return false;
    // The error_code overloads turn permission and lookup errors into false instead of throwing.
    boost::system::error_code ec;
    return fs::exists(fs::path(path_), ec);
}

bool ofFile::isFile() const {
    boost::system::error_code ec;
    return !path_.empty() && fs::is_regular_file(fs::path(path_), ec);
}

bool ofFile::isDirectory() const {
    boost::system::error_code ec;
    return !path_.empty() && fs::is_directory(fs::path(path_), ec);
}

std::string ofFile::getFileName() const { return ofFilePath::getFileName(path_); }
std::string ofFile::getEnclosingDirectory() const { return ofFilePath::getEnclosingDirectory(path_); }
// path_ already carries the root, so this mainly makes it absolute.
std::string ofFile::getAbsolutePath() const { return ofToDataPath(path_, true); }

ofBuffer ofFile::readToBuffer() {
    ofBuffer buffer;
    // Reads from the current position to the end; a closed file gives an empty buffer.
    if (is_open()) buffer.set(*this, 1024);
    return buffer;
}

bool ofFile::writeFromBuffer(const ofBuffer& buffer) {
    if (!is_open()) return false;
    write(buffer.getData(), static_cast<std::streamsize>(buffer.size()));
    // Flushed so that write errors show in fail or bad before the answer.
    flush();
    return !fail() && !bad();
}

namespace ofFilePath {

std::string getFileName(const std::string& path) { return fs::path(path).filename().string(); }

std::string getEnclosingDirectory(const std::string& path) {
    std::string parent = fs::path(path).parent_path().string();
    // "data/a/b.txt" gives "data/a/"; a bare name has no parent and gives "".
    if (!parent.empty() && parent.back() != '/') parent += '/';
    return parent;
}

// Only a leading slash counts, as on POSIX.
bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool createEnclosingDirectory(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) return true;
    boost::system::error_code ec;
    if (fs::is_directory(parent, ec)) return true;
    fs::create_directories(parent, ec);
    // Checked again after creating, so a folder made by someone else in between still counts as
    // success.
    return fs::is_directory(parent, ec);
}

std::string getCurrentWorkingDirectory() {
    boost::system::error_code ec;
    return fs::current_path(ec).string();
}

}  // namespace ofFilePath
