// A sheet from standard input, its lines run side by side in lanes.

#include "TraceParts.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

namespace tracing {

namespace {

// A sheet: the lines already waiting in the input are shared out to lanes,
// each with a translator (and a report writer) of its own, run side by side
// while the next lines are read, and what they wrote is written in order.
// Every expression has its own operand table, so a lane needs nothing from
// another. A line typed at a terminal, or one line alone, runs at once
// through the one translator, as it always has; so does a long line, never
// held beside others. A report is some three hundred times its line: the
// lanes take fewer lines then, lest the output waiting be large.
class TSheetLanes {
public:
    TSheetLanes(const TOptions &options, std::ostream &out, std::ostream &err, std::size_t maxExpression,
                TTrace &trace)
        : Out(out), Err(err), Trace(trace), MaxExpression(maxExpression),
          Limits(options.Brief ? BriefLimits : ReportLimits)
    {
        const std::size_t lanes = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, MaxLanes);
        for (TRound &round : Rounds)
            for (std::size_t i = 0; i < lanes; ++i)
                round.Lanes.push_back(std::make_unique<TLane>(options, maxExpression));
    }

    // Reads to the end of in or of out's room; true when every expression was
    // evaluated. A failed read throws, as the stream was asked to, after the
    // lines read before it have run.
    bool Run(std::istream &in)
    {
        bool all = true;
        TRound *now = &Rounds[0], *next = &Rounds[1];
        try {
            Fill(in, *now, true);
            while (now->Used > 0 || now->HasLong) {
                Start(*now);
                // Read on while the lanes work, but only what is waiting: a
                // line typed later must not hold back the answers to these.
                next->Clear();
                if (!now->Ended && Waiting(in))
                    Fill(in, *next, false);
                // The next lanes start before this round is written, unless
                // lines of this one are still to run here and be numbered.
                if (now->Used != 1 && !now->HasLong)
                    Start(*next);
                all = Finish(*now) && all;
                if (!Out)
                    break;
                if (next->Used == 0 && !next->HasLong && !now->Ended && !next->Ended)
                    Fill(in, *next, true);
                std::swap(now, next);
            }
        } catch (const std::ios_base::failure &) {
            // The lines read before the failure still run, in order.
            for (TRound *round : {now, next}) {
                Start(*round);
                all = Finish(*round) && all;
            }
            throw;
        }
        return all;
    }

private:
    static constexpr std::size_t MaxLanes = 16;
    struct TLimits {
        std::size_t LinesPerLane;
        std::size_t BytesPerRound; // of the lines read for a round
        std::size_t LongLine;      // a line from this length on runs alone
    };
    static constexpr TLimits BriefLimits = {1024, 4 << 20, 64 << 10};
    static constexpr TLimits ReportLimits = {32, 128 << 10, 8 << 10};

    // A lane keeps its thread from round to round, and with it what the
    // writers keep per thread (texts of cells and numbers that recur).
    struct TLane {
        TLane(const TOptions &options, std::size_t maxExpression) : Trace(options, Out, Err, maxExpression, true) {}
        ~TLane()
        {
            {
                const std::lock_guard lock(Mutex);
                Quit = true;
            }
            Wake.notify_one();
        }
        TLane(const TLane &) = delete;
        TLane &operator=(const TLane &) = delete;

        std::ostringstream Out, Err;
        TTrace Trace;
        std::vector<std::string> Lines;
        std::size_t Count = 0; // of Lines, in this round
        bool AllEvaluated = true;
        std::exception_ptr Failure; // what escaped (memory run out), thrown again in order

        // Runs the lines on the lane's thread; here when no thread can be had.
        void Post()
        {
            if (!Thread.joinable()) {
                try {
                    Thread = std::jthread([this] { Serve(); });
                } catch (const std::system_error &) {
                    Run();
                    return;
                }
            }
            {
                const std::lock_guard lock(Mutex);
                Working = true;
            }
            Wake.notify_one();
        }
        void Wait()
        {
            std::unique_lock lock(Mutex);
            Done.wait(lock, [this] { return !Working; });
        }

    private:
        std::mutex Mutex;
        std::condition_variable Wake, Done;
        bool Working = false, Quit = false;
        std::jthread Thread; // last: it is joined before the rest goes

        void Serve()
        {
            std::unique_lock lock(Mutex);
            for (;;) {
                Wake.wait(lock, [this] { return Working || Quit; });
                if (!Working)
                    return;
                lock.unlock();
                Run();
                lock.lock();
                Working = false;
                Done.notify_one();
            }
        }

        void Run()
        {
            AllEvaluated = true;
            try {
                for (std::size_t i = 0; i < Count; ++i)
                    AllEvaluated = Trace.Run(std::move(Lines[i])) && AllEvaluated;
            } catch (...) {
                Failure = std::current_exception();
            }
        }
    };

    struct TRound {
        std::vector<std::unique_ptr<TLane>> Lanes;
        std::size_t Used = 0;           // lanes holding lines
        std::string Long;               // a long line read after others, run alone after them
        bool HasLong = false;
        bool Ended = false;             // the input ended in this round
        bool Started = false;

        void Clear()
        {
            Used = 0;
            HasLong = Ended = Started = false;
        }
    };

    static bool Waiting(std::istream &in) { return in.rdbuf()->in_avail() > 0; }

    // Reads a round: the first line waited for when asked to, then lines
    // while they are waiting and the round holds few bytes. A long line
    // read after others is kept to run after them.
    void Fill(std::istream &in, TRound &round, bool wait)
    {
        round.Clear();
        std::size_t bytes = 0;
        while (round.Used < round.Lanes.size()) {
            TLane &lane = *round.Lanes[round.Used++];
            lane.Count = 0;
            while (lane.Count < Limits.LinesPerLane) {
                const bool first = wait && round.Used == 1 && lane.Count == 0;
                if (!first && (!Waiting(in) || bytes >= Limits.BytesPerRound)) {
                    round.Used -= lane.Count == 0;
                    return;
                }
                if (lane.Lines.size() == lane.Count)
                    lane.Lines.emplace_back();
                std::string &line = lane.Lines[lane.Count];
                if (!std::getline(in, line)) {
                    round.Used -= lane.Count == 0;
                    round.Ended = true;
                    return;
                }
                if (!line.empty() && line.back() == '\r') // a line ended CR LF
                    line.pop_back();
                if (!first && line.size() >= Limits.LongLine) {
                    round.Long = std::move(line);
                    round.HasLong = true;
                    round.Used -= lane.Count == 0;
                    return;
                }
                ++lane.Count;
                bytes += line.size();
            }
        }
    }

    // Numbers the round's expressions and, when it has several lanes, runs
    // them; once a round.
    void Start(TRound &round)
    {
        if (round.Started)
            return;
        round.Started = true;
        if (round.Used < 2)
            return;
        for (std::size_t i = 0; i < round.Used; ++i) {
            TLane &lane = *round.Lanes[i];
            lane.Trace.ContinueFrom(Trace);
            // A line too long to take is refused unnumbered.
            Trace.Skip(static_cast<std::size_t>(std::count_if(
                lane.Lines.begin(), lane.Lines.begin() + static_cast<std::ptrdiff_t>(lane.Count),
                [this](const std::string &line) { return line.size() <= MaxExpression; })));
            lane.Post();
        }
    }

    // Waits for the round's lanes and writes what they wrote, in order; a
    // round of one lane, and a long line, run here, straight to the output.
    bool Finish(TRound &round)
    {
        bool all = true;
        if (round.Used == 1) {
            TLane &lane = *round.Lanes.front();
            for (std::size_t i = 0; i < lane.Count && Out; ++i)
                all = Trace.Run(std::move(lane.Lines[i])) && all;
        } else if (round.Used > 1) {
            for (std::size_t i = 0; i < round.Used; ++i)
                round.Lanes[i]->Wait();
            // Output that cannot be written ends the run: the lanes after
            // say nothing more, as the lines after would not have run.
            for (std::size_t i = 0; i < round.Used && Out; ++i) {
                TLane &lane = *round.Lanes[i];
                Err << lane.Err.view();
                Out << lane.Out.view();
                lane.Err.str({});
                lane.Out.str({});
                Trace.TakeHeld(lane.Trace);
                all = lane.AllEvaluated && all;
                if (lane.Failure)
                    std::rethrow_exception(std::exchange(lane.Failure, nullptr));
            }
        }
        if (round.HasLong && Out) {
            all = Trace.Run(std::move(round.Long)) && all;
            round.Long = std::string();
        }
        round.Used = 0; // Ended stays: the input is not read again past its end
        round.HasLong = round.Started = false;
        return all;
    }

    std::ostream &Out;
    std::ostream &Err;
    TTrace &Trace;
    const std::size_t MaxExpression;
    const TLimits Limits;
    std::array<TRound, 2> Rounds; // one runs while the next is read
};

} // namespace

bool RunLanes(const TOptions &options, std::istream &in, std::ostream &out, std::ostream &err,
              std::size_t maxExpression, TTrace &trace)
{
    return TSheetLanes(options, out, err, maxExpression, trace).Run(in);
}

} // namespace tracing
