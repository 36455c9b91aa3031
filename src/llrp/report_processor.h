// ReportProcessor: reports into tags. Each TagReportData of an
// RO_ACCESS_REPORT becomes a tag record of the reader's tag memory manager,
// queued in its event manager; the tag-read event is signalled once per
// report that queued any (report_processing.cpp). Access operations (report
// modes 3 to 5) fold their results into records, the single-access outcome
// and the access counters instead (access_results.cpp).
//
// Runs on the processing thread, or on the receive thread while the
// processing thread is idle (never both at once): nothing it calls may send
// a request and wait for its answer, which the receive thread reads.
#pragma once

#include "llrp/reader_data.h"
#include "llrp/session_ops.h"
#include "llrp/tag_report_fields.h"
#include "llrp/tag_report_parts.h"

#include <rfidlink/tag_data.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace rfidlink::llrp {

class ReportProcessor final : private SessionOps {
public:
    explicit ReportProcessor(SessionCore &core) : SessionOps(core) {}

    // One report into tags; counts every report.
    void processTagReportData(const Message &report);
    // Whether the tags of a report are dropped now: a stop that drops late
    // tags, or a full tag queue (never for access results). `pending`:
    // records of the report being processed not queued yet.
    bool discardTag(uint32_t pending = 0);
    // Reports handed to report processing so far.
    uint64_t reportsProcessed() const { return m_reportsProcessed.load(); }

private:
    // discardTag for each tag of the report being processed, asking the tag
    // queue for its room only when the room it gave last is used up.
    bool discardTagOfReport(uint32_t pending);
    // One tag: 1 when a tag record was queued.
    uint32_t processOneTagReportData(const Element &tagReportData, const TagReportParts &parts);
    // A record of the report being processed; the report's records reach
    // the tag queue together (flushReportTags), in order.
    void queueReportTag(TAG_DATA *tag);
    void flushReportTags();
    // 1 when the tag has no AccessSpecID (or 0) or all its LLRP OpSpec results
    // succeeded; counts each result in the statistics.
    uint32_t processOneTagAccessReportAndPopulateStats(const Element &tagReportData,
                                                       const Element *accessSpecId);
    // A tag of an access operation (report modes 3 to 5): 1 when a record was queued.
    uint32_t processAccessResults(const Element &tagReportData, uint32_t eventType, uint64_t eventTime);
    // One LLRP OpSpec result, or one vendor OpSpec result, into `tag` (may
    // be NULL) and the single-access outcome; false when it failed. `current`
    // is the running operation's records when the caller already holds them
    // (inside WithResultTag, where reading them again would wait on the lock
    // it holds); NULL reads them.
    bool processOpSpecResult(const Element &result, TAG_DATA *tag,
                             const AccessOperationRecords *current = nullptr);
    bool processCustomOpSpecResult(const Element &result, TAG_DATA *tag,
                                   const AccessOperationRecords *current = nullptr);
    // Fills a new record from the tag's report as the tag storage settings ask.
    // `parts`: the report's parameters as TagReportParts::Of found them under
    // the report's tag field mask.
    void populateTagDataFromTagReport(const Element &tagReportData, const TagReportParts &parts,
                                      uint32_t eventType, uint64_t eventTime, TAG_DATA &tag);
    // The verbose trace of one tag; `accessSpecId` NULL when the tag has none.
    void LogTagDataFromTagReport(const Element &tagReportData, const Element *accessSpecId);

    // Counts one in the reader's statistics while they are available.
    void countStat(uint32_t RFID_PRIVATE_STATS::*counter) { m_globalData.CountPrivateStat(counter); }

    // The tag storage settings as the report being processed found them,
    // read once per report rather than once per tag (reports are processed
    // one at a time).
    TAG_STORAGE_SETTINGS m_reportSettings{};
    // Records of the report being processed, queued under one pass of the
    // queue's lock at its end (or when this fills): the application thread
    // taking tags meets that lock once per report rather than once per tag.
    std::array<TAG_DATA *, 64> m_reportTags{};
    std::size_t m_reportTagCount = 0;
    // Tags of the report being processed that the tag queue still takes
    // before it must be asked again (it only grows as the caller drains).
    uint32_t m_tagRoomLeft = 0;
    CalendarCache m_calendar;
    std::atomic<uint64_t> m_reportsProcessed{0};
};

} // namespace rfidlink::llrp
