#include "OutputNaming.h"

#include <algorithm>
#include <cstdio>
#include <utility>

std::string outputDirectory(const std::string& chosenPath, const std::string& chosenName) {
    // The name is the path's last component, so dropping as many bytes from
    // the end as the name has leaves the folder with its slash.
    const std::size_t keep = chosenPath.size() - std::min(chosenName.size(), chosenPath.size());
    return chosenPath.substr(0, keep);
}

namespace {

// The chosen name as the frame number splits it: what goes before the
// number and what after.
struct NameParts {
    std::string head;
    std::string tail;
    std::string ownExtension;
};

NameParts splitChosenName(std::string chosenName) {
    NameParts parts;
    const std::size_t lastDot = chosenName.rfind('.');
    if (lastDot != std::string::npos && lastDot > 0) {
        parts.ownExtension = chosenName.substr(lastDot);
    } else {
        chosenName += ".png";
    }

    std::size_t insertAt;
    if (chosenName.size() >= 4) {
        insertAt = chosenName.size() - 4;
    } else {
        // Only a name that kept its own extension can be this short.
        insertAt = chosenName.rfind('.');
    }
    parts.head = chosenName.substr(0, insertAt);
    parts.tail = chosenName.substr(insertAt);
    return parts;
}

bool allDigits(const std::string& text) { return text.find_first_not_of("0123456789") == std::string::npos; }

// What "%04d" makes of a number 0 or more: four digits, or more without a
// leading zero.
bool isFrameNumber(const std::string& digits) {
    return allDigits(digits) && (digits.size() == 4 || (digits.size() > 4 && digits[0] != '0'));
}

bool startsFrameNumber(const std::string& digits) {
    return allDigits(digits) && (digits.size() <= 4 || digits[0] != '0');
}

}  // namespace

NumberedOutputName numberedOutputName(std::string chosenName, int frameNumber) {
    NameParts parts = splitChosenName(std::move(chosenName));
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", frameNumber);

    NumberedOutputName result;
    result.fileName = parts.head + digits + parts.tail;
    result.ownExtension = std::move(parts.ownExtension);
    return result;
}

bool isNumberedOutputName(const std::string& fileName, const std::string& chosenName, std::size_t keptBytes) {
    const NameParts parts = splitChosenName(chosenName);
    const std::string& head = parts.head;
    const std::string& tail = parts.tail;
    const bool cut = keptBytes > 0 && fileName.size() == keptBytes;
    if (fileName.size() <= head.size()) return cut && head.compare(0, fileName.size(), fileName) == 0;
    if (fileName.compare(0, head.size(), head) != 0) return false;

    const std::string rest = fileName.substr(head.size());
    if (rest.size() >= tail.size() && rest.compare(rest.size() - tail.size(), tail.size(), tail) == 0 &&
        isFrameNumber(rest.substr(0, rest.size() - tail.size())))
        return true;
    if (!cut) return false;
    // Cut inside the number, or inside the tail after the whole number.
    for (std::size_t split = 0; split <= rest.size(); ++split) {
        const std::string number = rest.substr(0, split);
        const std::string after = rest.substr(split);
        if (after.empty() ? startsFrameNumber(number)
                          : isFrameNumber(number) && after.size() < tail.size() &&
                                tail.compare(0, after.size(), after) == 0)
            return true;
    }
    return false;
}
