#pragma once

#include <functional>

// Where a list's first page stands. A list without its page asks for it again when the link comes
// back and on the screen's next refresh, never while one request for it is on its way.
enum class ListPageState {
    // Nothing asked for yet.
    NotAsked,
    // Asked for on a live link; the answer is awaited.
    Loading,
    // Asked for while the link was down, or the link was lost before the answer.
    Offline,
    // The request ended without an answer while the link stayed up (refused, or its time passed).
    Failed,
    // The page came without a row (an empty list, or a reply that could not be read).
    Empty,
    // A page of the list has come with rows.
    Loaded,
};

// Whether a list in this state still waits for its first page.
constexpr bool waitsForFirstPage(ListPageState state) {
    return state != ListPageState::NotAsked && state != ListPageState::Loaded;
}

// The first page of one paged list as its data source follows it, from the quote link's state
// (`DataBase::isHQConnected`) and the outcome of the page's request. Every new state is told to
// `onChange`.
class FirstPageState {
public:
    // The line of an empty list while its first page is on its way, while the link is down, after
    // its request failed, and after it came without rows.
    static constexpr const char *LoadingText = "加载中...";
    static constexpr const char *OfflineText = "行情服务器连接已断开，连接恢复后自动加载";
    static constexpr const char *FailedText = "行情数据请求失败，稍后自动重试";
    static constexpr const char *EmptyText = "暂无数据，稍后自动刷新";
    // The line for a state that waits for the first page.
    static const char *text(ListPageState state);

    ListPageState state() const { return m_state; }
    bool waiting() const { return waitsForFirstPage(m_state); }
    // Missing with no request for it on its way: to be asked for again once the link is up.
    bool lost() const { return waiting() && m_state != ListPageState::Loading; }
    // Whether scrolling may ask for the next page of a list whose page replies have come
    // (`answered`) or not: never while the first page is still missing, which the refresh tick and
    // the link's return ask for.
    bool letsScrollAsk(bool answered) const { return answered || !waiting(); }

    // The first page was just asked for: on a live link it is awaited, else it is lost already.
    void asked();
    // The awaited page's request ended without an answer.
    void failed();
    // A page reply came, with rows or without.
    void answered(bool hasRows);
    // The link went: a page on its way is gone with it.
    void linkLost();

    std::function<void(ListPageState)> onChange;

private:
    void set(ListPageState state);

    ListPageState m_state = ListPageState::NotAsked;
};
