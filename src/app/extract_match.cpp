#include "app/extract_match.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <memory>

namespace lumaro::app {

namespace {

// Limits of one match attempt (one call of the engine): backtracking points, nesting depth
// and the memory of the backtracking frames (in KiB).
constexpr uint32_t kMatchLimit = 5'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr uint32_t kHeapLimitKib = 64 * 1024;

// The work budget of one whole call, shared by every attempt it makes (each start position,
// and in search-all mode each successive match), in steps. The engine reports each pattern
// item it reaches through an automatic callout; a step costs 1 plus the bytes the attempt moved
// since its previous step, so a long run of one repeated item, which reports nothing while it
// runs, is paid for too. Ordinary patterns spend a few steps per subject byte; the base
// allowance stops a hostile pattern within a fraction of a second, and the per-byte allowance
// keeps long subjects searchable. Not charged: a counted repeat (a{1000}) that fails partway
// through, which reports nothing; the pattern's own count bounds that work per attempt.
constexpr std::uint64_t kStepBudget = 10'000'000;
constexpr std::uint64_t kStepsPerSubjectByte = 64;

struct WorkBudget {
    std::uint64_t stepsLeft;
    PCRE2_SIZE lastPosition = 0;
};

int chargeStep(pcre2_callout_block* block, void* data) {
    auto& budget = *static_cast<WorkBudget*>(data);
    if ((block->callout_flags & PCRE2_CALLOUT_STARTMATCH) != 0) {
        budget.lastPosition = block->current_position;
    }
    const PCRE2_SIZE position = block->current_position;
    const std::uint64_t cost =
        1 + (position > budget.lastPosition ? position - budget.lastPosition
                                            : budget.lastPosition - position);
    budget.lastPosition = position;
    if (cost > budget.stepsLeft) {
        budget.stepsLeft = 0;
        return PCRE2_ERROR_CALLOUT;  // ends the attempt with an error, not a plain mismatch
    }
    budget.stepsLeft -= cost;
    return 0;
}

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct ContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

using Code = std::unique_ptr<pcre2_code, CodeDeleter>;
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;
using MatchContext = std::unique_ptr<pcre2_match_context, ContextDeleter>;

Code compile(std::string_view pattern, bool caseSensitive) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // Automatic callouts report the steps the work budget counts; they change no result.
    uint32_t options = PCRE2_NEVER_UTF | PCRE2_NEVER_UCP | PCRE2_AUTO_CALLOUT;
    if (!caseSensitive) {
        options |= PCRE2_CASELESS;
    }
    return Code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                              &errorCode, &errorOffset, nullptr));
}

// One match from `start`; the span of the taken text, or nullopt when there is no match.
struct Taken {
    PCRE2_SIZE matchStart;
    PCRE2_SIZE matchEnd;
    std::string text;
    PCRE2_SIZE textOffset;
};

// Runs the attempts of one call under one work budget.
class Matcher {
public:
    Matcher(pcre2_code* code, std::string_view subject)
        : m_code(code),
          m_subject(subject),
          m_data(pcre2_match_data_create_from_pattern(code, nullptr)),
          m_context(pcre2_match_context_create(nullptr)),
          m_budget{kStepBudget + kStepsPerSubjectByte * subject.size()} {
        if (m_context) {
            pcre2_set_match_limit(m_context.get(), kMatchLimit);
            pcre2_set_depth_limit(m_context.get(), kDepthLimit);
            pcre2_set_heap_limit(m_context.get(), kHeapLimitKib);
            pcre2_set_callout(m_context.get(), chargeStep, &m_budget);
        }
    }
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // nullopt when there is no match from `start` on, or when the search failed (see failed()).
    std::optional<Taken> match(PCRE2_SIZE start, int groupIndex, bool useGroup) {
        if (!m_data || !m_context) {
            m_failed = true;
            return std::nullopt;
        }
        const int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(m_subject.data()),
                                   m_subject.size(), start, 0, m_data.get(), m_context.get());
        if (rc < 0) {
            // Budget or a limit spent, or any other failure: the call's answer is unknown.
            m_failed = rc != PCRE2_ERROR_NOMATCH;
            return std::nullopt;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m_data.get());
        const uint32_t pairs = pcre2_get_ovector_count(m_data.get());
        Taken taken{ovector[0], ovector[1], {}, PCRE2_UNSET};
        const int index = useGroup ? groupIndex : 0;
        // rc counts the pairs that were set; a group beyond it did not take part.
        if (index >= 0 && static_cast<uint32_t>(index) < pairs && index < rc &&
            ovector[2 * index] != PCRE2_UNSET && ovector[2 * index] <= ovector[2 * index + 1]) {
            const PCRE2_SIZE from = ovector[2 * index];
            taken.text.assign(m_subject.substr(from, ovector[2 * index + 1] - from));
            taken.textOffset = from;
        }
        return taken;
    }

    // True once an attempt ended in anything but a plain "no match".
    bool failed() const { return m_failed; }

private:
    pcre2_code* m_code;
    std::string_view m_subject;
    MatchData m_data;
    MatchContext m_context;
    WorkBudget m_budget;
    bool m_failed = false;
};

std::string singleSearch(pcre2_code* code, std::string_view subject, int groupIndex, bool useGroup,
                         std::optional<int> startPosition, int& matchOffset) {
    const int start = startPosition.value_or(1);
    if (code == nullptr || start < 1 || static_cast<std::size_t>(start) > subject.size()) {
        matchOffset = -1;
        return {};
    }
    Matcher matcher(code, subject);
    const std::optional<Taken> taken =
        matcher.match(static_cast<PCRE2_SIZE>(start - 1), groupIndex, useGroup);
    if (!taken || taken->text.empty()) {
        matchOffset = -1;
        return {};
    }
    matchOffset = static_cast<int>(taken->textOffset);
    return taken->text;
}

std::string searchAllMatches(pcre2_code* code, std::string_view subject, int groupIndex,
                             bool useGroup, std::vector<std::string>& results,
                             std::optional<int> which, int& matchOffset) {
    results.clear();
    if (code != nullptr) {
        Matcher matcher(code, subject);
        PCRE2_SIZE start = 0;
        while (start <= subject.size()) {
            const std::optional<Taken> taken = matcher.match(start, groupIndex, useGroup);
            if (!taken) {
                break;
            }
            if (!taken->text.empty()) {
                results.push_back(taken->text);
            }
            // An empty match moves on by one byte so the search always advances.
            start = taken->matchEnd > taken->matchStart ? taken->matchEnd : taken->matchEnd + 1;
        }
        if (matcher.failed()) {
            results.clear();  // a list cut short would pass for the whole list
        }
    }
    if (results.empty()) {
        matchOffset = -1;
        return {};
    }
    const int count = static_cast<int>(results.size());
    int number = which.value_or(0);
    if (number <= 0) {
        number = 1;
    }
    if (number > count) {
        number = count;
    }
    return results[number - 1];
}

}  // namespace

std::string extractMatch(std::string_view pattern, std::string_view subject, int groupIndex,
                         bool useGroup, std::vector<std::string>& results, bool searchAll,
                         std::optional<int> which, std::optional<int> startPosition,
                         int& matchOffset, bool caseSensitive) {
    const Code code = compile(pattern, caseSensitive);
    if (searchAll) {
        return searchAllMatches(code.get(), subject, groupIndex, useGroup, results, which,
                                matchOffset);
    }
    return singleSearch(code.get(), subject, groupIndex, useGroup, startPosition, matchOffset);
}

std::string extractGroup(std::string_view pattern, std::string_view subject) {
    std::vector<std::string> unused;
    int offset = 0;
    return extractMatch(pattern, subject, 1, true, unused, false, std::nullopt, std::nullopt,
                        offset, false);
}

}  // namespace lumaro::app
