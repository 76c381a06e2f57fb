/*
 * Passes each reported event to the attached sinks in order of attachment, on the caller's thread.
 * One process-wide list holds the sinks, and its mutex covers attaching, detaching and the whole
 * delivery. The file sink appends each event as JSON.
 */
#include "platform/store/analytics.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/store/log.h"

namespace skyramp::analytics {

namespace {

struct SinkList {
    // Reports may come from SDK threads; events are written whole, one at a time.
    std::mutex mutex;
    std::vector<std::shared_ptr<Sink>> sinks;
};

SinkList& sink_list() {
    static SinkList list;
    return list;
}

// The mutex is held during the writes and is not recursive, so a sink's write must not report an
// event, attach a sink or release a handle.
void send(const Event& e) {
    std::lock_guard lock(sink_list().mutex);
    for (auto& sink : sink_list().sinks) sink->write(e);
}

}  // namespace

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {
    if (!file_) log::error("analytics: cannot open " + path + "; events are not written");
}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::write(const Event& event) {
    if (!file_) return;
    std::fprintf(file_, "%s\n", to_json_line(event).c_str());
    // Flushed per event, so lines already written survive if the process dies.
    std::fflush(file_);
}

std::string to_json_line(const Event& event) {
    // Unset fields are left out, not written as null.
    nlohmann::json line = {{"event", event.name}};
    if (event.parameter) line["parameter"] = *event.parameter;
    if (event.value) line["value"] = *event.value;
    // Event texts come from scene names; never let a stray byte stop the report.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::shared_ptr<void> attach(std::shared_ptr<Sink> sink) {
    std::lock_guard lock(sink_list().mutex);
    sink_list().sinks.push_back(sink);
    // The list shares ownership of the sink; the handle carries only its address, by which the
    // deleter finds what to erase.
    return std::shared_ptr<void>(sink.get(), [](Sink* s) {
        std::lock_guard lock(sink_list().mutex);
        std::erase_if(sink_list().sinks, [s](const auto& p) { return p.get() == s; });
    });
}

void custom_event(std::string_view name) {
    send({std::string(name), std::nullopt, std::nullopt});
}

void event(std::string_view name, std::string_view parameter_name, std::string_view parameter_value) {
    send({std::string(name), std::string(parameter_name), std::string(parameter_value)});
}

}  // namespace skyramp::analytics
