#pragma once
#include <cstddef>

// The memory of one script heap, counted so that a page cannot take all of
// the process's. Past the limit an allocation made while script runs fails,
// and the interpreter, after collecting garbage, throws an error in script.
// Allocations for host work (a trap's host part, values pushed by the host)
// are counted but never refused: host code cannot unwind from a failure.
// While script runs, large blocks are also refused once the run is to stop
// (its time is spent), which ends native work script started (a join of a
// huge array) where the interpreter's own check does not reach; small ones
// still pass, so the error that stops the run keeps its place.
class ScriptMemory {
public:
    using StopCheck = bool (*)(void* data);

    // Turns the limit on or off for its lifetime.
    class LimitScope {
    public:
        LimitScope(ScriptMemory& memory, bool enforced) : memory_(memory), previous_(memory.enforced_)
        {
            memory_.enforced_ = enforced;
        }
        ~LimitScope() { memory_.enforced_ = previous_; }
        LimitScope(const LimitScope&) = delete;
        LimitScope& operator=(const LimitScope&) = delete;

    private:
        ScriptMemory& memory_;
        bool previous_;
    };

    void setLimit(std::size_t bytes) { limit_ = bytes; }
    void setStopCheck(StopCheck check, void* data)
    {
        stopCheck_ = check;
        stopData_ = data;
    }
    // Whether the limit holds now: script is running, no host part of it.
    bool enforced() const { return enforced_; }

    void* allocate(std::size_t size);
    // A null block allocates; size 0 releases the block and gives null.
    void* reallocate(void* block, std::size_t size);
    void release(void* block);

private:
    bool allows(std::size_t more) const
    {
        constexpr std::size_t largeBlock = 16u << 10;
        return !enforced_ || (more <= limit_ && used_ <= limit_ - more &&
                              !(more >= largeBlock && stopCheck_ && stopCheck_(stopData_)));
    }

    std::size_t limit_ = std::size_t{512} << 20;
    std::size_t used_ = 0;
    bool enforced_ = false;
    StopCheck stopCheck_ = nullptr;
    void* stopData_ = nullptr;
};
