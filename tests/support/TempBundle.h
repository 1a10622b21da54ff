#pragma once

#include <string>

// A throw-away application bundle: <root>/bin is the working directory the
// program runs from and <root>/Resources/data its data folder, holding the
// caption font. Removed with everything in it on destruction.
class TempBundle {
public:
    explicit TempBundle(bool withFont = true);
    ~TempBundle();
    TempBundle(const TempBundle&) = delete;
    TempBundle& operator=(const TempBundle&) = delete;

    const std::string& root() const { return root_; }
    std::string binDir() const { return root_ + "/bin"; }
    std::string dataDir() const { return root_ + "/Resources/data"; }
    std::string dataFile(const std::string& name) const { return dataDir() + "/" + name; }

    // Whole-file helpers for fixtures and byte comparisons.
    static std::string readFile(const std::string& path);
    static void writeFile(const std::string& path, const std::string& bytes);

private:
    std::string root_;
};
