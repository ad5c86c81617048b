#include "ui/records_page_wnd.h"

#include <cstdio>
#include <string>

#include "data/c_format.h"
#include "ui/calendar_ctrl.h"
#include "ui/failed_operation.h"
#include "ui/texts.h"
#include "ui/value_format.h"

namespace dorvath {
namespace {

std::string Date(double day) { return FormatDay(OleDateToFields(day)); }

}  // namespace

CRecordsPageWnd::CRecordsPageWnd(EventLoop& loop, HtmlEngine& engine, TrackDatabase& db,
                                 const DeviceSettings& settings)
    : MessageTarget(loop), today(LocalNow), engine_(engine), db_(db), settings_(settings) {}

CRecordsPageWnd::~CRecordsPageWnd() { engine_.events().detach(kFrame, this); }

void CRecordsPageWnd::create() {
    engine_.loadPage(kFrame, "212");
    engine_.events().attach(kFrame, this);
}

void CRecordsPageWnd::refresh() {
    std::vector<Track> runs;
    if (!RunDatabaseStep(engine_, loop(), [&] {
            runs = db_.allTracks();
            bests_ = db_.overallBests();
        }))
        return;
    const DateTimeFields now = today();
    const double day = OleDateFromFields(now.year, now.month, now.day);
    showTotals("week", TotalsBy(runs, Period::Week, day, day).front().totals);
    showTotals("month", TotalsBy(runs, Period::Month, day, day).front().totals);
    showTotals("year", TotalsBy(runs, Period::Year, day, day).front().totals);
    showTotals("all", TotalOf(runs));
    showMonths(runs, day);
    showWeeks(runs, day);
    showBests();
}

void CRecordsPageWnd::showTotals(const char* row, const Totals& t) {
    const FormatSettings fs = FormatSettings::of(settings_);
    const std::string id = row;
    engine_.setText(kFrame, Id(id + "-runs"), CFormat("%d", t.runs));
    engine_.setText(kFrame, Id(id + "-dist"), FormatDistance(t.metres, fs));
    engine_.setText(kFrame, Id(id + "-time"), FormatDuration(t.seconds));
    engine_.setText(kFrame, Id(id + "-pace"),
                    FormatStretchPace(t.seconds, t.metres, fs.paceUnit()));
}

void CRecordsPageWnd::showMonths(const std::vector<Track>& runs, double today) {
    const DateTimeFields now = OleDateToFields(today);
    const double first =
        OleDateFromFields(now.month == 12 ? now.year : now.year - 1, now.month % 12 + 1, 1);
    const std::vector<PeriodTotals> months = TotalsBy(runs, Period::Month, first, today);
    const FormatSettings fs = FormatSettings::of(settings_);
    std::string rows;
    // Newest first, this month included.
    for (auto m = months.rbegin(); m != months.rend(); ++m) {
        const Totals& t = m->totals;
        rows += CFormat("<tr><th>%s</th><td>%d</td><td>%s</td><td>%s</td><td>%s</td></tr>",
                        m->period, t.runs, FormatDistance(t.metres, fs), FormatDuration(t.seconds),
                        FormatStretchPace(t.seconds, t.metres, fs.paceUnit()));
    }
    engine_.setHtml(kFrame, Id("monthrows"), rows);
}

void CRecordsPageWnd::showWeeks(const std::vector<Track>& runs, double today) {
    weeks_ = TotalsBy(runs, Period::Week, today - 7.0 * (kWeeks - 1), today);
    hotWeek_ = -1;
    engine_.widgets().drawChart(kFrame, kWeekChart, weekChart());
}

LineChart CRecordsPageWnd::weekChart() const {
    const FormatSettings fs = FormatSettings::of(settings_);
    LineChart c;
    c.bars = true;
    c.width = width_;
    c.height = height_;
    c.plotArea = Rect{58, 24, width_ - 26, height_ - 30};
    c.font = "IPAPGothic, IPAGothic, Noto Sans CJK JP, sans-serif";
    c.gridColor = Rgb(0xE1, 0xE7, 0xF2);
    c.xMax = kWeeks - 1;
    // A label every 17 weeks: the first, the last and two between, evenly spread.
    for (int k = 0; k < kWeeks; k += 17) {
        const DateTimeFields f = OleDateToFields(weeks_.empty() ? 0 : weeks_[k].start);
        c.xLabels.push_back(CFormat("%02d/%02d", f.month, f.day));
    }
    // Above a narrow axis: its own short English words.
    c.yAxis.title =
        fs.unitSystem == 1 ? TrIn("week chart", "距離(mi)") : TrIn("week chart", "距離(km)");
    c.yAxis.color = Rgb(0x3d, 0x4b, 0x63);
    c.xAxis.color = Rgb(0x3d, 0x4b, 0x63);
    ChartSeries s;
    s.name = Tr("週の距離");
    s.color = kBarColor;
    for (const Week& w : weeks_)
        s.values.push_back(DistanceInUnits(w.totals.metres, fs.unitSystem));
    c.series.push_back(std::move(s));
    return c;
}

void CRecordsPageWnd::showBests() {
    const FormatSettings fs = FormatSettings::of(settings_);
    for (int e = 0; e < kEfforts; ++e) {
        const std::string id = CFormat("best%d", e);
        const TrackDatabase::OverallBest* best = nullptr;
        for (const auto& b : bests_)
            if (b.effort == e) best = &b;
        engine_.setText(kFrame, Id(id + "-time"), best ? FormatDuration(best->best.seconds) : "-");
        engine_.setText(
            kFrame, Id(id + "-pace"),
            best ? FormatStretchPace(best->best.seconds, kEffortDistances[e].metres, fs.paceUnit())
                 : "-");
        engine_.setText(
            kFrame, Id(id + "-date"),
            best ? Date(best->run.stime) + " " + FormatClockMinutes(best->run.stime, fs) : "-");
        engine_.setAttribute(kFrame, Id(id), "class", best ? "best btnctrl" : "best none");
    }
}

void CRecordsPageWnd::weekTooltip(int week, int x, int y) {
    if (week == hotWeek_) return;
    hotWeek_ = week;
    if (week < 0) return engine_.widgets().tooltip(kFrame, kWeekChart, "", x, y);
    const FormatSettings fs = FormatSettings::of(settings_);
    const Week& w = weeks_[week];
    const Totals& t = w.totals;
    engine_.widgets().tooltip(kFrame, kWeekChart,
                              TrFormat("%s からの週\n%d 回  %s\n%s  %s", Date(w.start), t.runs,
                                       FormatDistance(t.metres, fs), FormatDuration(t.seconds),
                                       FormatStretchPace(t.seconds, t.metres, fs.paceUnit())),
                              x, y);
}

void CRecordsPageWnd::fillMissingBests() {
    std::vector<Track> missing;
    if (!RunDatabaseStep(engine_, loop(), [&] {
            missing = db_.runsWithoutBests();
            if (missing.empty()) return;
            CLoadingDlg loading(engine_, loadingOptions);
            loading.start(kLoadingCover);
            db_.fillMissingBests(
                [&loading, say = TrackDatabase::progressLine("best efforts")](int done, int total) {
                    loading.setProgress(done, total);
                    say(done, total);
                });
            loading.end();
        }))
        return;
    if (!missing.empty()) refresh();
}

bool CRecordsPageWnd::onButtonClick(const ClickEvent& e) {
    for (const auto& b : bests_) {
        if (e.id != CFormat("best%d", b.effort)) continue;
        if (openRun) openRun(b.run, b.best.startIndex);
        return true;
    }
    return false;
}

void CRecordsPageWnd::onWidget(const WidgetEvent& e) {
    if (e.ctl != kWeekChart) return;
    using K = WidgetEvent::Kind;
    const int week =
        e.hotSpot > 0 && e.hotSpot <= static_cast<int>(weeks_.size()) ? e.hotSpot - 1 : -1;
    switch (e.kind) {
        case K::Size:
            if (e.width <= 0 || e.height <= 0 || (e.width == width_ && e.height == height_)) break;
            width_ = e.width;
            height_ = e.height;
            hotWeek_ = -1;
            engine_.widgets().drawChart(kFrame, kWeekChart, weekChart());
            break;
        case K::MouseMove:
            weekTooltip(week, e.x, e.y);
            break;
        case K::MouseLeave:
            weekTooltip(-1, e.x, e.y);
            break;
        case K::MouseDown:
            // the bar the pointer moved onto last
            if (hotWeek_ >= 0 && showDay)
                showDay(weeks_[hotWeek_].firstRunDay > 0 ? weeks_[hotWeek_].firstRunDay
                                                         : weeks_[hotWeek_].start);
            break;
        default:
            break;
    }
}

}  // namespace dorvath
