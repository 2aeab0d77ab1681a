// The optimizer's ordered container: a probabilistic skip list of element pointers kept in the
// order of a Comparison object, with a plain iterator and an iterator over groups of elements
// that a coarser comparator judges equal.
#pragma once

#include "trimopt/comparison.h"
#include "trimopt/memmgr.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

namespace trimopt {

template <class T>
class skipListIterator;
template <class T>
class skipListGroupIterator;

template <class T>
class skipList {
public:
    static constexpr int maxLevels = 32;

    // A node is this record followed by its forward pointers, one per level.
    struct skipNode {
        T *value;
        skipNode **forward() { return reinterpret_cast<skipNode **>(this + 1); }
    };

    // branching selects the level distribution; every list of the program uses 3.
    skipList(const Comparison<T> *comparator, int allowDuplicates, int branching)
        : comparator_(comparator), allowDuplicates_(allowDuplicates),
          levelCode_(levelCodeFor(branching)), pooled_(useMemoryPools != 0)
    {
        head_ = static_cast<skipNode *>(::operator new(nodeBytes(maxLevels)));
        head_->value = nullptr;
        for (int l = 0; l < maxLevels; ++l)
            head_->forward()[l] = nullptr;
    }
    ~skipList()
    {
        clear();
        ::operator delete(head_);
    }
    skipList(const skipList &) = delete;
    skipList &operator=(const skipList &) = delete;

    // 0: stored; 2: an equal element is present and duplicates are refused (out gets it).
    // A duplicate that is stored stands before the equal elements already present.
    int insert(T *value, T **out)
    {
        skipNode *path[maxLevels];
        Found f = search(*value, path, comparator_);
        if (f.node && !allowDuplicates_) {
            if (out)
                *out = f.node->value;
            return 2;
        }
        return link(value, randomLevel(), path, false, out);
    }

    // As insert, but cheap for elements arriving in ascending order: they get the levels of a
    // balanced list.
    int append(T *value, T **out)
    {
        if (count_ == 0)
            return insert(value, out);
        skipNode *path[maxLevels];
        skipNode *x = head_;
        for (int l = maxLevel_ - 1; l >= 0; --l) {
            while (x->forward()[l])
                x = x->forward()[l];
            path[l] = x;
        }
        int c = comparator_->compare(*path[0]->value, *value);
        if (c > 0)
            return insert(value, out);
        if (c == 0 && !allowDuplicates_) {
            if (out)
                *out = path[0]->value;
            return 2;
        }
        return link(value, sequentialLevel(), path, true, out);
    }

    // 0 with the smallest element taken out; 1 when the list is empty.
    int removeFirst(T **out)
    {
        skipNode *n = head_->forward()[0];
        if (!n) {
            if (out)
                *out = nullptr;
            return 1;
        }
        int l = 0;
        while (l < maxLevel_ && head_->forward()[l] == n) {
            head_->forward()[l] = n->forward()[l];
            ++l;
        }
        T *value = freeNode(n, l);
        if (out)
            *out = value;
        --count_;
        return 0;
    }

    // 0 with the first element equal to key; 1 with the greatest element before it (or null).
    int find(const T &key, T **out) const
    {
        Found f = search(key, nullptr, comparator_);
        if (f.node) {
            if (out)
                *out = f.node->value;
            return 0;
        }
        if (out)
            *out = (f.before == head_) ? nullptr : f.before->value;
        return 1;
    }

    int count() const { return count_; }
    int levels() const { return maxLevel_; }

    // Levels of the nodes in list order (a node is on every level up to its own); for checks.
    std::vector<int> nodeLevels() const
    {
        std::vector<int> levels;
        for (skipNode *n = head_->forward()[0]; n; n = n->forward()[0]) {
            int l = 1;
            while (l < maxLevel_ && reaches(n, l))
                ++l;
            levels.push_back(l);
        }
        return levels;
    }
    int levelCode() const { return levelCode_; }

    // Frees every node; the elements stay. Returns the number of nodes freed.
    int clear() { return clearNodes(false); }
    // As clear, destroying every element first.
    int clearAndDelete() { return clearNodes(true); }

    // One draw of the level distribution (advances the list's own bit generator).
    int randomLevel()
    {
        int steps = (levelCode_ == 4 || levelCode_ == 5) ? 2 : (levelCode_ == 8 ? 3 : 1);
        int level = 1;
        for (;;) {
            bool all = true;
            for (int s = 0; s < steps; ++s) {
                if (!stepBit()) {
                    all = false;
                    break;
                }
            }
            if (!all || level >= maxLevels)
                break;
            ++level;
        }
        if ((levelCode_ & 1) && level >= 2)
            --level;
        return level;
    }

    static int levelCodeFor(int branching)
    {
        static const int table[9] = {4, 4, 2, 3, 4, 5, 4, 4, 8};
        return (branching < 0 || branching > 8) ? 4 : table[branching];
    }

private:
    friend class skipListIterator<T>;
    friend class skipListGroupIterator<T>;

    struct Found {
        skipNode *node;     // first element equal to the key, or null
        skipNode *before;   // last node (or the header) before the key
    };

    bool reaches(skipNode *target, int level) const
    {
        for (skipNode *n = head_->forward()[level]; n; n = n->forward()[level]) {
            if (n == target)
                return true;
        }
        return false;
    }

    static size_t nodeBytes(int level) { return sizeof(skipNode) + level * sizeof(skipNode *); }

    // Bit generator: a step succeeds while bit 31 of the state is clear.
    bool stepBit()
    {
        if ((randomState_ & 0x80000000u) == 0) {
            randomState_ <<= 1;
            return true;
        }
        randomState_ = ((randomState_ ^ 0x57u) << 1) | 1u;
        return false;
    }

    int sequentialLevel() const
    {
        static const int bits[9] = {1, 1, 1, 1, 2, 2, 2, 2, 3};
        int b = bits[levelCode_];
        uint64_t n = static_cast<uint64_t>(count_) + 1;
        int k = 0;
        while ((k + 1) * b < 63 && n % (uint64_t{1} << ((k + 1) * b)) == 0)
            ++k;
        int level = 1 + k;
        if ((levelCode_ & 1) && level >= 2)
            --level;
        return level;
    }

    // Descends from the header; the node compared last on a level is not compared again below.
    Found search(const T &key, skipNode **path, const Comparison<T> *cmp) const
    {
        skipNode *x = head_;
        skipNode *last = nullptr;
        skipNode *found = nullptr;
        for (int l = maxLevel_ - 1; l >= 0; --l) {
            for (;;) {
                skipNode *n = x->forward()[l];
                if (!n || n == last)
                    break;
                int c = cmp->compare(*n->value, key);
                if (c < 0) {
                    x = n;
                    continue;
                }
                if (c == 0)
                    found = n;
                last = n;
                break;
            }
            if (path)
                path[l] = x;
        }
        return {found, x};
    }

    // Links a new node of the given level after the path; one insertion adds at most one level.
    int link(T *value, int level, skipNode **path, bool atEnd, T **out)
    {
        if (level > maxLevel_) {
            raiseLevel(1, path);
            level = maxLevel_;
        }
        skipNode *n = newNode(value, level);
        for (int l = level - 1; l >= 0; --l) {
            n->forward()[l] = atEnd ? nullptr : path[l]->forward()[l];
            path[l]->forward()[l] = n;
        }
        ++count_;
        if (out)
            *out = value;
        return 0;
    }

    // The header always has room for every level; raising opens the next ones.
    void raiseLevel(int d, skipNode **path)
    {
        int newMax = maxLevel_ + d < maxLevels ? maxLevel_ + d : maxLevels;
        for (int l = maxLevel_; l < newMax; ++l) {
            head_->forward()[l] = nullptr;
            path[l] = head_;
        }
        maxLevel_ = newMax;
    }

    int clearNodes(bool deleteValues)
    {
        skipNode *frontier[maxLevels];
        for (int l = 0; l < maxLevel_; ++l)
            frontier[l] = head_->forward()[l];
        int freed = 0;
        while (frontier[0]) {
            skipNode *node = frontier[0];
            int l = 0;
            do {
                frontier[l] = node->forward()[l];
                ++l;
            } while (l < maxLevel_ && frontier[l] == node);
            if (deleteValues)
                deleteValue(node->value);
            freeNode(node, l);
            ++freed;
        }
        for (int l = 0; l < maxLevels; ++l)
            head_->forward()[l] = nullptr;
        count_ = 0;
        return freed;
    }

    static void deleteValue(T *value) { delete value; }

    // Node memory: the list type's pool for the level when pooling was on at construction.
    static ZelMemMgr *nodePool(int level)
    {
        ZelMemMgr *&pool = nodePools_[level - 1];
        if (!pool) {
            char name[32];
            std::snprintf(name, sizeof name, "skipNode(L%d)", level);
            pool = ZelMemMgrFactory::instance().create(static_cast<uint32_t>(nodeBytes(level)), name,
                                                       uint32_t{1} << (17 - level));
        }
        return pool;
    }
    skipNode *newNode(T *value, int level)
    {
        void *mem = (pooled_ && level <= 16) ? nodePool(level)->alloc() : ::operator new(nodeBytes(level));
        auto *n = static_cast<skipNode *>(mem);
        n->value = value;
        return n;
    }
    T *freeNode(skipNode *n, int level)
    {
        T *value = n->value;
        if (pooled_ && level <= 16)
            nodePool(level)->freeMem(n);
        else
            ::operator delete(n);
        return value;
    }

    inline static ZelMemMgr *nodePools_[16] = {};

    const Comparison<T> *comparator_;
    int allowDuplicates_;
    int levelCode_;
    uint32_t randomState_ = 513717572u;
    int count_ = 0;
    skipNode *head_;
    int maxLevel_ = 3;
    bool pooled_;
};

// Walks every element in order: first, then next until it returns null.
template <class T>
class skipListIterator {
public:
    using Node = typename skipList<T>::skipNode;
    explicit skipListIterator(const skipList<T> &list) : list_(&list), cursor_(list.head_) {}

    int first(T **out)
    {
        cursor_ = list_->head_;
        Node *n = cursor_->forward()[0];
        if (out)
            *out = n ? n->value : nullptr;
        return n ? 0 : 1;
    }

    // The element after the cursor; the cursor moves onto it, or becomes null after the last.
    T *next()
    {
        if (!cursor_)
            return nullptr;
        Node *n = cursor_->forward()[0];
        if (!n) {
            cursor_ = nullptr;
            return nullptr;
        }
        cursor_ = n->forward()[0] ? n : nullptr;
        return n->value;
    }

protected:
    const skipList<T> *list_;
    Node *cursor_;
};

// Walks runs of elements that the group comparator judges equal. The group comparator must
// order consistently with the list's comparator while comparing fewer keys.
template <class T>
class skipListGroupIterator : public skipListIterator<T> {
public:
    using Node = typename skipList<T>::skipNode;
    skipListGroupIterator(const skipList<T> &list, const Comparison<T> *groupComparator)
        : skipListIterator<T>(list), groupComparator_(groupComparator)
    {
        this->cursor_ = nullptr;
    }

    int firstGroup(T **out)
    {
        Node *head = this->list_->head_;
        Node *first = head->forward()[0];
        if (!first) {
            if (out)
                *out = nullptr;
            return 1;
        }
        this->cursor_ = head;
        groupEnd_ = lastNotAfter(*first->value);
        if (out)
            *out = first->value;
        return 0;
    }

    int nextGroup(T **out)
    {
        if (this->list_->count() == 0) {
            this->cursor_ = groupEnd_ = nullptr;
            return 1;
        }
        if (!groupEnd_ || !groupEnd_->forward()[0])
            return 1;
        this->cursor_ = groupEnd_;
        Node *first = groupEnd_->forward()[0];
        // Short groups: a few steps on level 0; long ones: a descent from the header.
        Node *x = first;
        int steps = 0;
        bool ended = false;
        while (steps < this->list_->maxLevel_) {
            Node *nx = x->forward()[0];
            if (!nx || groupComparator_->compare(*nx->value, *first->value) > 0) {
                ended = true;
                break;
            }
            x = nx;
            ++steps;
        }
        groupEnd_ = ended ? x : lastNotAfter(*first->value);
        if (out)
            *out = first->value;
        return 0;
    }

    // 0 with the first element equal to key under the group comparator, the group set to all of
    // them; 1 with the greatest element before the key (or null) and no group.
    int findGroup(const T &key, T **out)
    {
        auto f = this->list_->search(key, nullptr, groupComparator_);
        if (f.node) {
            this->cursor_ = f.before;
            groupEnd_ = lastNotAfter(key);
            if (out)
                *out = f.node->value;
            return 0;
        }
        this->cursor_ = groupEnd_ = nullptr;
        if (out)
            *out = (f.before == this->list_->head_) ? nullptr : f.before->value;
        return 1;
    }

    T *nextInGroup()
    {
        if (!this->cursor_ || this->cursor_ == groupEnd_)
            return nullptr;
        return this->next();
    }

private:
    // The last node whose element compares less than or equal to key under the group comparator.
    Node *lastNotAfter(const T &key) const
    {
        Node *x = this->list_->head_;
        for (int l = this->list_->maxLevel_ - 1; l >= 0; --l) {
            while (x->forward()[l] && groupComparator_->compare(*x->forward()[l]->value, key) <= 0)
                x = x->forward()[l];
        }
        return x;
    }

    Node *groupEnd_ = nullptr;
    const Comparison<T> *groupComparator_;
};

}  // namespace trimopt
