/*
 * Counts the vertices to emit per contour, keeping the running index in 64 bits.
 */
#include "CaptionOutline.h"

std::vector<int> revealedStripLengths(const std::vector<int>& contourSizes, int revealed) {
    std::vector<int> lengths;
    lengths.reserve(contourSizes.size());
    long long counter = 0;
    for (int size : contourSizes) {
        int emitted = 0;
        for (int k = 0; k < size; ++k) {
            ++emitted;
            // The test comes before the increment, so point `revealed` is still emitted: sizes
            // {3,4,2} with revealed 4 give {3,2,1}.
            const bool last = counter >= revealed;
            ++counter;
            if (last) break;
        }
        lengths.push_back(emitted);
    }
    return lengths;
}
