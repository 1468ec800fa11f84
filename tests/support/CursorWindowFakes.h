#pragma once

// The windows one cursor position passes between, as fakes that write what
// they receive into one log, one line per call ("graph 251 1 0 2"), so a
// test can compare the whole sequence.

#include "core/WindowRegistry.h"
#include "graphs/CursorWindows.h"

#include <initializer_list>
#include <string>
#include <vector>

struct CursorLog {
    std::vector<std::string> lines;
    void add(const std::string &who, std::initializer_list<int32_t> values)
    {
        std::string s = who;
        for (int32_t v : values)
            s += " " + std::to_string(v);
        lines.push_back(s);
    }
};

// The track map as a graph reaches it; slotCount display slots.
class FakeCursorTrackMap : public ManagedWindow, public graphs::PlaybackCursorSource {
public:
    FakeCursorTrackMap(CursorLog &log, int32_t slotCount) : m_log(log), m_slots(slotCount) {}
    void closeWindow() override {}
    void UpdateRunAnimation() override { m_log.add("frame", {}); }
    int32_t runSlotCount() const override { return m_slots; }
    void StopButton_Click(int32_t index) override { m_log.add("stop", {index}); }
    void UpDateGraphAni(int32_t sample, int32_t slot) override { m_log.add("map", {sample, slot}); }

private:
    CursorLog &m_log;
    int32_t m_slots;
};

// An XY graph, logged under `name`.
class FakeCursorGraph : public ManagedWindow, public graphs::GraphCursorWindow {
public:
    FakeCursorGraph(CursorLog &log, std::string name = "graph") : m_log(log), m_name(std::move(name)) {}
    void closeWindow() override {}
    void UpDateGraphAni(int32_t sample, int32_t run, int32_t slot, int32_t mode) override
    {
        m_log.add(m_name, {sample, run, slot, mode});
    }

private:
    CursorLog &m_log;
    std::string m_name;
};

class FakeMiniMap : public ManagedWindow, public graphs::MiniMapWindow {
public:
    explicit FakeMiniMap(CursorLog &log) : m_log(log) {}
    void closeWindow() override {}
    void UpDateGraphAni(int32_t sample, int32_t run, int32_t slot) override { m_log.add("mini", {sample, run, slot}); }
    void showPick(int32_t sample, int32_t run, int32_t slot) override { m_log.add("mini pick", {sample, run, slot}); }

private:
    CursorLog &m_log;
};

class FakeValueTable : public ManagedWindow, public graphs::ValueTableWindow {
public:
    explicit FakeValueTable(CursorLog &log) : m_log(log) {}
    void closeWindow() override {}
    void UpDateMultiVarTable(int32_t row, int32_t column, int32_t columns, int32_t slot) override
    {
        m_log.add("table", {row, column, columns, slot});
    }

private:
    CursorLog &m_log;
};
