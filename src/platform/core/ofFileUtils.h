#pragma once

#include <cstddef>
#include <fstream>
#include <iosfwd>
#include <string>
#include <vector>

// The data folder: relative file names (the font, the settings file, relative
// output names) are joined to this root, which is itself relative to the
// working directory.
void ofSetDataPathRoot(const std::string& root);
std::string ofGetDataPathRoot();
// Joins a relative path to the data folder root; an absolute path, or one
// that already starts with the root, comes back unchanged. Never made
// absolute unless asked.
std::string ofToDataPath(const std::string& path, bool makeAbsolute = false);

// Bytes read from or written to a file.
class ofBuffer {
public:
    ofBuffer() = default;
    ofBuffer(const char* data, std::size_t size) { set(data, size); }
    explicit ofBuffer(const std::string& text) { set(text.data(), text.size()); }
    // Reads the stream to its end, ioBlockSize bytes at a time.
    explicit ofBuffer(std::istream& stream, std::size_t ioBlockSize = 1024) { set(stream, ioBlockSize); }

    void set(const char* data, std::size_t size) { bytes_.assign(data, data + size); }
    bool set(std::istream& stream, std::size_t ioBlockSize = 1024);
    void clear() { bytes_.clear(); }

    const char* getData() const { return bytes_.data(); }
    char* getData() { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    // Every byte before the first NUL byte (all of them when there is none).
    std::string getText() const;

private:
    std::vector<char> bytes_;
};

// A file on disk, opened through the data folder.
class ofFile : public std::fstream {
public:
    enum Mode { Reference, ReadOnly, WriteOnly, ReadWrite, Append };

    ofFile() = default;
    explicit ofFile(const std::string& path, Mode mode = ReadOnly, bool binary = true);
    ~ofFile() override;

    // Opens the resolved path. Only an existing regular file is opened for
    // reading; writing creates missing enclosing folders and the file, or
    // empties it.
    bool open(const std::string& path, Mode mode = ReadOnly, bool binary = true);
    void close();

    // True when anything (a file or a folder) exists at the path; false for
    // an empty path.
    bool exists() const;
    bool isFile() const;
    bool isDirectory() const;
    std::string path() const { return path_; }
    std::string getFileName() const;
    std::string getEnclosingDirectory() const;
    std::string getAbsolutePath() const;

    ofBuffer readToBuffer();
    bool writeFromBuffer(const ofBuffer& buffer);

private:
    std::string path_;
    Mode mode_ = Reference;
    bool binary_ = true;
};

namespace ofFilePath {
std::string getFileName(const std::string& path);
std::string getEnclosingDirectory(const std::string& path);
bool isAbsolute(const std::string& path);
// Creates every missing folder above the path; true when they exist after.
bool createEnclosingDirectory(const std::string& path);
std::string getCurrentWorkingDirectory();
}  // namespace ofFilePath

