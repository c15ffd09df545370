#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The value below which the share `p` (0..1) of `values` lies; 0 for none.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * p))];
}
