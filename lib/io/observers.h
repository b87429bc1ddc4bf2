// The observers of one kind of change: plain callbacks, each held by the
// Subscription its subscriber keeps, told in the order they subscribed, on
// the thread that reports the change. No toolkit: the core's documents and
// evaluations report their changes this way, and the views of any front end
// subscribe.
#ifndef QUON_LIB_IO_OBSERVERS_H
#define QUON_LIB_IO_OBSERVERS_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

template <typename Subject>
class Observers {
public:
    using Observer = std::function<void(const Subject&)>;

private:
    using Map = std::map<std::uint64_t, Observer>;

public:
    // Ends its observation when destroyed or reset; movable, not copyable.
    // It may outlive the observers it was given by.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept : list(std::move(other.list)), id(other.id)
        {
            other.id = 0;
        }
        Subscription& operator=(Subscription&& other) noexcept
        {
            if (this != &other) {
                reset();
                list = std::move(other.list);
                id = other.id;
                other.id = 0;
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }

        void reset()
        {
            if (std::shared_ptr<Map> map = list.lock())
                map->erase(id);
            list.reset();
            id = 0;
        }

    private:
        friend class Observers;
        Subscription(std::weak_ptr<Map> observers, std::uint64_t key)
            : list(std::move(observers)), id(key)
        {
        }
        std::weak_ptr<Map> list;
        std::uint64_t id = 0;
    };

    Observers() : map(std::make_shared<Map>()) {}
    Observers(const Observers&) = delete;
    Observers& operator=(const Observers&) = delete;

    // Calls 'observer' at every tell() until the subscription ends.
    Subscription subscribe(Observer observer)
    {
        const std::uint64_t id = nextId++;
        (*map)[id] = std::move(observer);
        return Subscription(map, id);
    }

    void tell(const Subject& subject) const
    {
        // An observer may end its own or another subscription while it is
        // told: each is called from a copy, and only while still subscribed.
        std::vector<std::uint64_t> ids;
        ids.reserve(map->size());
        for (const auto& entry : *map)
            ids.push_back(entry.first);
        for (std::uint64_t id : ids) {
            const auto it = map->find(id);
            if (it == map->end())
                continue;
            const Observer call = it->second;
            call(subject);
        }
    }

private:
    // Shared with the subscriptions, which may outlive the observers.
    std::shared_ptr<Map> map;
    std::uint64_t nextId = 1;
};

#endif  // QUON_LIB_IO_OBSERVERS_H
