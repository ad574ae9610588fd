/*
 * Compares the current revision with the last one kept in the history and the last one handed out.
 */
#include "Desk/DeskRevisions.h"

bool DeskRevisions::claimHistory()
{
    if (m_kept == m_revision)
        return false;
    m_kept = m_revision;
    m_dispatched = m_revision;
    return true;
}

void DeskRevisions::releasePendingDelivery()
{
    // With 3 dispatched and 4 current, a late failure changes nothing, nor does one for a revision
    // already kept.
    if (m_dispatched == m_revision && m_kept != m_revision)
        m_dispatched.reset();
}

bool DeskRevisions::hasUnsaved(bool hasMarks) const
{
    if (!hasMarks || m_kept == m_revision)
        return false;
    return m_dispatched != m_revision;
}
