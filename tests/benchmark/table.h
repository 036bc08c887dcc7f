// The benchmark's table: one row per measure, the program beside its floor measured in the same
// run, printed as Markdown.
#pragma once

#include <string>
#include <vector>

// Samples summarised: mean, median and 95th percentile.
struct Summary {
    double mean = 0;
    double p50 = 0;
    double p95 = 0;
    size_t n = 0;
};
Summary Summarize(std::vector<double> samples);

struct Row {
    std::string measure;
    std::string program;
    std::string floor;
    std::string ratio;   // program / floor
    std::string spread;  // p50 / p95 of the program's samples
    std::string n;
    std::string goal;
    std::string met;  // "yes", "no", or empty when the row has no goal
};

// A number with the given decimals; "–" for a negative (not measured) value.
std::string Fixed(double value, int decimals);
// program / floor, "–" when the floor is zero or not measured.
std::string Ratio(double program, double floor);
std::string Met(bool met);

std::string MarkdownTable(const std::vector<Row>& rows);
