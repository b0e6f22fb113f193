// Parsing and writing one news-list document with our JSON classes, each timed in turns with
// nlohmann::json and with RapidJSON doing the same ("ratio": ours over theirs).
#include "NewsDocument.h"
#include "QXJsonParser.h"
#include "QXJsonStreamParser.h"
#include "QXJsonWriter.h"
#include "support/Turns.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace {

// Built once, on the first call, and shared by every parser and writer below, so each side of a
// turn works on the very same text.
const std::string &document() {
    static const std::string text = newsDocument(800);
    return text;
}

// Each answers the bytes it read or wrote; a parser reports a failure on the state.
using Work = size_t (*)(benchmark::State &);

// Answers the document's length even when parsing fails; the failure is only marked on the state,
// and the turns go on.
size_t parseQXJson(benchmark::State &state) {
    std::optional<base::Value> value = QXJsonParser().objectWithString(document());
    if (!value)
        state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(value);
    return document().size();
}

// The stream parser alone, without building values: what the grammar check and decoding cost.
size_t parseQXJsonEvents(benchmark::State &state) {
    QXJsonStreamParser parser;
    if (parser.parse(document()) != QXJsonParserComplete)
        state.SkipWithError("parse failed");
    return document().size();
}

// Nothing is checked here: the answer is thrown away by Against, which keeps only the byte count
// of our side.
size_t parseNlohmann(benchmark::State &) {
    nlohmann::json value = nlohmann::json::parse(document());
    benchmark::DoNotOptimize(value);
    return document().size();
}

size_t parseRapidJSON(benchmark::State &state) {
    rapidjson::Document value;
    value.Parse(document().data(), document().size());
    if (value.HasParseError())
        state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(value);
    return document().size();
}

// The value is parsed once, on the first call, and then reused, so each later call does only the
// writing.
size_t writeQXJson(benchmark::State &) {
    static const base::Value value = *JSONValue(document());
    std::optional<std::string> text = QXJsonWriter().stringWithObject(value);
    benchmark::DoNotOptimize(text);
    // A failed write answers 0, which Against then reports as zero bytes processed and zero KB.
    return text ? text->size() : 0;
}

size_t writeNlohmann(benchmark::State &) {
    static const nlohmann::json value = nlohmann::json::parse(document());
    std::string text = value.dump();
    benchmark::DoNotOptimize(text);
    return text.size();
}

size_t writeRapidJSON(benchmark::State &) {
    // Parsed inside a lambda so that the document can be a const static like the others.
    static const rapidjson::Document value = [] {
        rapidjson::Document parsed;
        parsed.Parse(document().data(), document().size());
        return parsed;
    }();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
    return buffer.GetSize();
}

// Only `ours` sets the byte count; what `theirs` answers is dropped, so the bytes and KB describe
// our side alone.
void Against(benchmark::State &state, Work ours, Work theirs) {
    // Each call to ours or theirs runs in its own turn; totals.ratio() is our time over theirs.
    size_t bytes = 0;
    turns::Totals totals = turns::compare(
        state, [&] { bytes = ours(state); }, [&] { theirs(state); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["KB"] = double(bytes) / 1024;
    state.counters["ratio"] = totals.ratio();
}

} // namespace

BENCHMARK_CAPTURE(Against, ParseQXJson_vs_nlohmann, parseQXJson, parseNlohmann)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Against, ParseQXJson_vs_RapidJSON, parseQXJson, parseRapidJSON)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Against, ParseQXJsonEvents_vs_RapidJSON, parseQXJsonEvents, parseRapidJSON)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Against, WriteQXJson_vs_nlohmann, writeQXJson, writeNlohmann)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Against, WriteQXJson_vs_RapidJSON, writeQXJson, writeRapidJSON)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
