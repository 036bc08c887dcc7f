/*
 * Turns sample vectors into summary numbers and formats them as the text cells of a Markdown
 * table, with a dash for values that were not measured.
 */
#include "tests/benchmark/table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

Summary Summarize(std::vector<double> samples) {
    Summary summary;
    summary.n = samples.size();
    if (samples.empty()) return summary;
    std::sort(samples.begin(), samples.end());
    summary.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
    // Nearest rank.
    auto rank = [&](double p) {
        // Nearest rank: for 10 samples, p95 takes ceil(9.5) = 10, the largest, and p50 takes the
        // 5th. The clamp keeps the rank within 1..n.
        size_t index = static_cast<size_t>(std::ceil(p * samples.size()));
        return samples[std::clamp<size_t>(index, 1, samples.size()) - 1];
    };
    summary.p50 = rank(0.50);
    summary.p95 = rank(0.95);
    return summary;
}

std::string Fixed(double value, int decimals) {
    if (value < 0) return "–";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Ratio(double program, double floor) {
    if (program < 0 || floor <= 0) return "–";
    char text[64];
    // For example, 3 over 2 gives 1.50×.
    std::snprintf(text, sizeof text, "%.2f×", program / floor);
    return text;
}

std::string Met(bool met) {
    return met ? "yes" : "no";
}

std::string MarkdownTable(const std::vector<Row>& rows) {
    std::string table =
        "| Measure | Program | Floor | Ratio | p50 / p95 | n | Goal | Met |\n"
        "|---|---:|---:|---:|---:|---:|---|---|\n";
    for (const Row& row : rows) {
        table += "| " + row.measure + " | " + row.program + " | " + row.floor + " | " + row.ratio +
                 " | " + row.spread + " | " + row.n + " | " + row.goal + " | " + row.met + " |\n";
    }
    return table;
}
