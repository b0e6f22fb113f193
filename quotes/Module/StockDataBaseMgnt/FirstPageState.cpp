/*
 * Moves a list's first-page state on request, failure, reply and link loss, checking the quote
 * link through DataBase, and reports to onChange only a state that differs from the current one.
 */
#include "Module/StockDataBaseMgnt/FirstPageState.h"

#include "DataBase/DataBase.h"

namespace {

bool linkUp() {
    return DataBase::sharedDataBase()->isHQConnected();
}

} // namespace

const char *FirstPageState::text(ListPageState state) {
    switch (state) {
    case ListPageState::Offline:
        return OfflineText;
    case ListPageState::Failed:
        return FailedText;
    case ListPageState::Empty:
        return EmptyText;
    default:
        return LoadingText;
    }
}

void FirstPageState::asked() {
    set(linkUp() ? ListPageState::Loading : ListPageState::Offline);
}

void FirstPageState::failed() {
    // Only an awaited page can fail; a late failure after a reply or a lost link is ignored, and a
    // link that dropped meanwhile gives Offline.
    if (m_state == ListPageState::Loading)
        set(linkUp() ? ListPageState::Failed : ListPageState::Offline);
}

void FirstPageState::answered(bool hasRows) {
    set(hasRows ? ListPageState::Loaded : ListPageState::Empty);
}

void FirstPageState::linkLost() {
    // NotAsked and Loaded are left as they are.
    if (waiting())
        set(ListPageState::Offline);
}

void FirstPageState::set(ListPageState state) {
    // A repeated state is not reported again.
    if (state == m_state)
        return;
    m_state = state;
    if (onChange)
        onChange(state);
}
