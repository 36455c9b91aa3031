// Writing the metrics page: each figure once with its HELP and TYPE, reader
// figures labelled by reader.
#include "metrics.h"

#include <cstdio>
#include <sstream>

namespace rfidlink::gateway {
namespace {

// Renders a GatewaySnapshot as a page in the Prometheus text format. Page collects the lines, and
// MetricsText decides their order: gateway totals, figures per reader, forwarder, spool and broker
// figures, and last the latency histogram. It works on the snapshot alone, so it takes no locks
// and asks no running part. Metric suits a figure with a single value; figures with several
// labelled values call Head once and then Value for each.
class Page {
public:
    void Head(const char *name, const char *type, const char *help)
    {
        m_out << "# HELP " << name << " " << help << "\n# TYPE " << name << " " << type << "\n";
    }
    void Value(const std::string &name, double value)
    {
        char text[64];
        // Seventeen significant digits let a reader of the page restore the exact double. Whole
        // numbers stay short, so 3 prints as 3, but 0.1 prints as 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.17g", value);
        m_out << name << " " << text << "\n";
    }
    void Metric(const char *name, const char *type, const char *help, double value)
    {
        Head(name, type, help);
        Value(name, value);
    }
    std::string Text() const { return m_out.str(); }

private:
    std::ostringstream m_out;
};

// Reader names are topic levels (letters, digits, '_', '-', '.'): nothing in them needs escaping.
std::string Labelled(const char *name, const std::string &reader)
{
    return std::string(name) + "{reader=\"" + reader + "\"}";
}

} // namespace

// Counters are converted to double on the way out, which is exact up to 2^53; beyond that the
// lowest digits are rounded.
std::string MetricsText(const GatewaySnapshot &s)
{
    Page page;
    uint64_t connected = 0;
    for (const ReaderView &reader : s.readers)
        connected += reader.online;
    page.Metric("rfidlink_gateway_readers", "gauge", "Readers configured.",
                static_cast<double>(s.readers.size()));
    page.Metric("rfidlink_gateway_readers_connected", "gauge", "Readers connected now.",
                static_cast<double>(connected));
    // One row for each per-reader figure. The lambdas capture nothing and so convert to plain
    // function pointers; a new figure needs just a new row, with its value returned as uint64_t.
    const struct {
        const char *name, *type, *help;
        uint64_t (*value)(const ReaderView &);
    } perReader[] = {
        {"rfidlink_gateway_reader_connected", "gauge", "1 while the reader is connected.",
         [](const ReaderView &r) -> uint64_t { return r.online; }},
        {"rfidlink_gateway_reader_connects_total", "counter", "Connections made to the reader.",
         [](const ReaderView &r) { return r.connects; }},
        {"rfidlink_gateway_reader_failures_total", "counter", "Connection attempts that failed.",
         [](const ReaderView &r) { return r.failures; }},
        {"rfidlink_gateway_reader_tags_total", "counter", "Tags read.",
         [](const ReaderView &r) { return r.tags; }},
    };
    // Metrics are the outer loop and readers the inner one, because the format wants all lines of
    // a metric together under one heading. With no readers the headings still appear, without
    // values.
    for (const auto &metric : perReader) {
        page.Head(metric.name, metric.type, metric.help);
        for (const ReaderView &reader : s.readers)
            page.Value(Labelled(metric.name, reader.name), static_cast<double>(metric.value(reader)));
    }
    page.Metric("rfidlink_gateway_messages_published_total", "counter", "Messages the broker confirmed.",
                static_cast<double>(s.forwarded.acked));
    page.Metric("rfidlink_gateway_messages_sent_total", "counter",
                "Messages sent (repeats after a reconnect too).", static_cast<double>(s.forwarded.sent));
    page.Metric("rfidlink_gateway_spooled_messages", "gauge", "Messages in the spool.",
                static_cast<double>(s.spool.messages));
    page.Metric("rfidlink_gateway_spool_bytes", "gauge", "Bytes of the messages in the spool.",
                static_cast<double>(s.spool.bytes));
    page.Metric("rfidlink_gateway_spool_dropped_total", "counter",
                "Messages dropped from the spool past its bound, over the spool's life.",
                static_cast<double>(s.spool.dropped));
    page.Metric("rfidlink_gateway_broker_up", "gauge", "1 while connected to a broker.", s.broker.up ? 1 : 0);
    page.Metric("rfidlink_gateway_broker_connects_total", "counter", "Connections made to a broker.",
                static_cast<double>(s.broker.connects));
    const char *latency = "rfidlink_gateway_publish_latency_seconds";
    page.Head(latency, "histogram", "From a message's send to the broker's confirmation.");
    uint64_t cumulative = 0;
    // Runs one step past the bounds to take in the overflow bucket, which is why the count array
    // has one element more than kLatencyBuckets.
    for (std::size_t i = 0; i <= std::size(kLatencyBuckets); ++i) {
        // The forwarder counts each message in one bucket, but the format wants each bucket to
        // include the smaller ones: stored counts of 2, 0 and 3 are written as 2, 2 and 5.
        cumulative += s.forwarded.latency[i];
        char bound[32];
        // %g keeps the labels short, such as 0.1 or 2.5, where the format used in Value would
        // write 0.1 with all its digits. A changed label would count as a different series.
        if (i < std::size(kLatencyBuckets))
            std::snprintf(bound, sizeof bound, "%g", kLatencyBuckets[i]);
        else
            std::snprintf(bound, sizeof bound, "+Inf");
        page.Value(std::string(latency) + "_bucket{le=\"" + bound + "\"}", static_cast<double>(cumulative));
    }
    page.Value(std::string(latency) + "_sum", s.forwarded.latencySum);
    // After the loop the running sum equals the +Inf bucket, as the format requires of the count.
    // It can be lower than the confirmed total, since RecordLatencies passes over confirmations
    // without a send time.
    page.Value(std::string(latency) + "_count", static_cast<double>(cumulative));
    return page.Text();
}

} // namespace rfidlink::gateway
