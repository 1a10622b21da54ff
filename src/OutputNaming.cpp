#include "OutputNaming.h"

#include <algorithm>
#include <cstdio>

std::string outputDirectory(const std::string& chosenPath, const std::string& chosenName) {
    // The name is the path's last component, so dropping as many bytes from
    // the end as the name has leaves the folder with its slash.
    const std::size_t keep = chosenPath.size() - std::min(chosenName.size(), chosenPath.size());
    return chosenPath.substr(0, keep);
}

NumberedOutputName numberedOutputName(std::string chosenName, int frameNumber) {
    NumberedOutputName result;
    const std::size_t lastDot = chosenName.rfind('.');
    if (lastDot != std::string::npos && lastDot > 0) {
        result.ownExtension = chosenName.substr(lastDot);
    } else {
        chosenName += ".png";
    }

    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", frameNumber);

    std::size_t insertAt;
    if (chosenName.size() >= 4) {
        insertAt = chosenName.size() - 4;
    } else {
        // Only a name that kept its own extension can be this short.
        insertAt = chosenName.rfind('.');
    }
    chosenName.insert(insertAt, digits);
    result.fileName = std::move(chosenName);
    return result;
}
