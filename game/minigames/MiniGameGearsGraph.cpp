// The gear graph of the gears and belts mini-game: how power and speeds travel over the links between gears, how
// belts link and unlink gears, and when the train jams. Nothing here reads the place, the input or the screen.
//
// Speeds are compared as floats for exact equality: a speed is only ever copied, negated or truncated, never
// computed, so equal directions stay bit-equal.

#include "game/minigames/MiniGameGears.h"

#include <algorithm>
#include <cmath>

using Gear = CMiniGameGears::CGear;
using Belt = CMiniGameGears::CBelt;

namespace {

bool GearsListHolds(const std::vector<const Gear*>& list, const Gear* pGear)
{
    return std::find(list.begin(), list.end(), pGear) != list.end();
}

// The live gears of a list of weak links, in order: a walk works on this copy, so that links made or dropped on
// the way do not disturb it.
std::vector<Gear*> LiveGears(const std::vector<Engine::CWeakPtr<Gear>>& links)
{
    // Expired links are skipped, so a walk gets no null entries; the raw pointers in the copy keep
    // no gear alive.
    std::vector<Gear*> gears;
    gears.reserve(links.size());
    for (const Engine::CWeakPtr<Gear>& link : links)
        if (Gear* pGear = link.Get())
            gears.push_back(pGear);
    return gears;
}

// Depth first over meshed links from the gear: true when the target is reached.
bool MeshReaches(const Gear* pGear, const Gear* pTarget, std::vector<const Gear*>& visited)
{
    if (pGear == pTarget)
        return true;
    // The visited list serves the whole search: a gear that did not lead to the target is not
    // walked again, which also ends the walk on a cycle.
    if (GearsListHolds(visited, pGear))
        return false;
    visited.push_back(pGear);
    for (const Gear* pNext : LiveGears(pGear->GetMeshed()))
        if (MeshReaches(pNext, pTarget, visited))
            return true;
    return false;
}

// Depth first over neighbour links from the gear: true when a neighbour on the way has fixed power.
bool PowerReachable(const Gear* pGear, std::vector<const Gear*>& visited)
{
    // The start gear itself is tested only when a link leads back to it.
    for (const Gear* pNext : LiveGears(pGear->GetNeighbours())) {
        if (pNext->HasFixedPower())
            return true;
        if (GearsListHolds(visited, pNext))
            continue;
        visited.push_back(pNext);
        if (PowerReachable(pNext, visited))
            return true;
    }
    return false;
}

}  // namespace

CMiniGameGears::CGear::CGear(CMiniGameGears* pGame) : m_pGame(pGame) {}

CMiniGameGears::CGear::~CGear() = default;

// Finds the first belt whose other gear is powered and returns that gear's speed cut to a whole
// number: -1.5 gives -1. The callers read 0 as no belt drive, so a partner turning slower than 1
// counts as none as well.
float CMiniGameGears::CGear::BeltSpeed() const
{
    for (const Engine::CWeakPtr<Belt>& link : m_belts) {
        const Belt* pBelt = link.Get();
        if (pBelt == nullptr || pBelt->GetGears().size() < 2)
            continue;
        const Gear* pFirst = pBelt->GetGears()[0].Get();
        const Gear* pSecond = pBelt->GetGears()[1].Get();
        if (pFirst == this && pSecond->m_bPowered)
            return std::trunc(pSecond->m_fSpeed);
        if (pSecond == this && pFirst->m_bPowered)
            return std::trunc(pFirst->m_fSpeed);
    }
    return 0.0f;
}

// A belt drive wins over the driver. Without one the gear turns against the driver, and a driver
// at 0 counts as 1: drivers of 1 and 0 both give -1. So this never leaves the gear at 0.
void CMiniGameGears::CGear::TakeSpeedFrom(const CGear& driver)
{
    const float fBelt = BeltSpeed();
    if (fBelt != 0.0f)
        m_fSpeed = fBelt;
    else
        m_fSpeed = -(driver.m_fSpeed == 0.0f ? 1.0f : driver.m_fSpeed);
}

// Starts DriveAlong with an empty path. pFrom is the one neighbour the first step must not enter,
// as the path does not hold it; null leaves none out.
void CMiniGameGears::CGear::DriveFromMain(bool bValue, CGear* pFrom)
{
    std::vector<const CGear*> path;
    DriveAlong(bValue, pFrom, path);
}

// Sets both power flags on the way in, so false also takes fixed power away, and speeds on the way
// out: a gear serves its own neighbours before it takes its speed from this one.
void CMiniGameGears::CGear::DriveAlong(bool bValue, const CGear* pFrom, std::vector<const CGear*>& path)
{
    m_bPowered = bValue;
    m_bFixedPower = bValue;
    path.push_back(this);
    for (CGear* pNext : LiveGears(m_neighbours)) {
        // The gear it came from, and in a cycle any gear the walk is already inside of.
        if (pNext == pFrom || GearsListHolds(path, pNext))
            continue;
        pNext->DriveAlong(bValue, this, path);
        pNext->TakeSpeedFrom(*this);
    }
    // The path holds only the current route, so a gear on two routes is walked once for each, and
    // the last route to reach it sets its speed.
    path.pop_back();
}

// Spreads power and speeds outwards from this gear, whose own speed stays. A gear with fixed power
// keeps its m_bPowered but still takes a new speed and passes bValue on.
void CMiniGameGears::CGear::Drive(bool bValue)
{
    if (!m_bFixedPower)
        m_bPowered = bValue;
    std::vector<const CGear*> visited{this};
    for (CGear* pNext : LiveGears(m_neighbours)) {
        pNext->TakeSpeedFrom(*this);
        pNext->Propagate(bValue, visited);
    }
}

void CMiniGameGears::CGear::Propagate(bool bValue, std::vector<const CGear*>& visited)
{
    if (!m_bFixedPower)
        m_bPowered = bValue;
    for (CGear* pNext : LiveGears(m_neighbours)) {
        if (GearsListHolds(visited, pNext))
            continue;
        // The speed goes over before the recursion, so directions alternate outwards: from 1 the
        // next gears get -1, then 1, belts aside.
        pNext->TakeSpeedFrom(*this);
        // A gear is listed once it has something to pass on. Until then another route can reach it
        // again, and the last speed given stays.
        if (!GearsListHolds(visited, this))
            visited.push_back(this);
        pNext->Propagate(bValue, visited);
    }
}

// As in TakeSpeedFrom, a powered belt partner goes first and 0 counts as 1, but the caller picks
// the direction: 0 gives 1, or -1 with bNegate.
void CMiniGameGears::CGear::SetSpeedFrom(float fSpeed, bool bNegate)
{
    const float fBelt = BeltSpeed();
    if (fBelt != 0.0f) {
        m_fSpeed = fBelt;
        return;
    }
    const float fTaken = fSpeed == 0.0f ? 1.0f : fSpeed;
    m_fSpeed = bNegate ? -fTaken : fTaken;
}

bool CMiniGameGears::CGear::HasNeighbour(const CGear* pOther) const
{
    return std::any_of(m_neighbours.begin(), m_neighbours.end(),
                       [pOther](const Engine::CWeakPtr<CGear>& link) { return link.Get() == pOther; });
}

// The link is one way, so Attach calls this for both gears. Unless bQuiet, the other gear's train
// first takes over this gear's power. Null or a known neighbour changes nothing, so no second
// Drive runs.
void CMiniGameGears::CGear::Link(CGear* pOther, bool bQuiet)
{
    if (pOther == nullptr || HasNeighbour(pOther))
        return;
    if (!bQuiet)
        pOther->Drive(m_bPowered);
    m_neighbours.emplace_back(pOther);
}

// Keeps the link while the gears are meshed, even through others, so taking a belt off cannot part
// them. The opposite link stays until the other gear unlinks too.
void CMiniGameGears::CGear::Unlink(CGear* pOther)
{
    if (IsMeshedWith(pOther))
        return;
    m_neighbours.erase(std::remove_if(m_neighbours.begin(), m_neighbours.end(),
                                      [pOther](const Engine::CWeakPtr<CGear>& link) { return link.Get() == pOther; }),
                       m_neighbours.end());
}

void CMiniGameGears::CGear::AddMeshed(CGear* pOther)
{
    const bool bKnown = std::any_of(m_meshed.begin(), m_meshed.end(),
                                    [pOther](const Engine::CWeakPtr<CGear>& link) { return link.Get() == pOther; });
    if (pOther != nullptr && !bKnown)
        m_meshed.emplace_back(pOther);
}

void CMiniGameGears::CGear::AddBelt(CBelt* pBelt)
{
    const bool bKnown = std::any_of(m_belts.begin(), m_belts.end(),
                                    [pBelt](const Engine::CWeakPtr<CBelt>& link) { return link.Get() == pBelt; });
    if (pBelt != nullptr && !bKnown)
        m_belts.emplace_back(pBelt);
}

void CMiniGameGears::CGear::RemoveBelt(CBelt* pBelt)
{
    m_belts.erase(std::remove_if(m_belts.begin(), m_belts.end(),
                                 [pBelt](const Engine::CWeakPtr<CBelt>& link) { return link.Get() == pBelt; }),
                  m_belts.end());
}

bool CMiniGameGears::CGear::IsBeltLinked(const CGear* pOther) const
{
    for (const Engine::CWeakPtr<CBelt>& link : m_belts)
        if (const CBelt* pBelt = link.Get())
            for (const Engine::CRefPtr<CGear>& pGear : pBelt->GetGears())
                if (pGear.Get() == pOther)
                    return true;
    return false;
}

// Meshing carries through: with A meshed to B and B to C, A counts as meshed with C.
bool CMiniGameGears::CGear::IsMeshedWith(const CGear* pOther) const
{
    std::vector<const CGear*> visited;
    for (const CGear* pMeshed : LiveGears(m_meshed))
        if (MeshReaches(pMeshed, pOther, visited))
            return true;
    return false;
}

bool CMiniGameGears::CGear::ReachesFixedPower() const
{
    // Belts link both ways, so the search keeps a visited list.
    std::vector<const CGear*> visited;
    return PowerReachable(this, visited);
}

bool CMiniGameGears::CGear::IsJammed() const
{
    std::vector<const CGear*> visited;
    return IsJammedFrom(visited);
}

// Meshed neighbours must not have equal speeds, and neighbours joined by a belt alone must have
// them. Three gears meshed in a ring jam: from a first gear at 1, Drive leaves the other two at -1
// each.
bool CMiniGameGears::CGear::IsJammedFrom(std::vector<const CGear*>& visited) const
{
    for (const CGear* pNext : LiveGears(m_neighbours)) {
        const bool bMeshed = IsMeshedWith(pNext);
        if (pNext->m_fSpeed == m_fSpeed && bMeshed)
            return true;
        if (IsBeltLinked(pNext) && !bMeshed && pNext->m_fSpeed != m_fSpeed)
            return true;
        // Comes after the speed tests, so a link back to a visited gear is still compared; only
        // the walk stops there.
        if (GearsListHolds(visited, pNext))
            continue;
        if (!GearsListHolds(visited, this))
            visited.push_back(this);
        if (pNext->IsJammedFrom(visited))
            return true;
    }
    return false;
}

// A gear whose required speed is 0 is never right, even standing still. The sign counts too: -1
// does not meet a required 1.
bool CMiniGameGears::CGear::IsRight() const
{
    return m_bPowered && m_fSpeed == m_fRequiredSpeed && m_fSpeed != 0.0f && m_fRequiredSpeed != 0.0f;
}

Engine::Geometry::CVector2 CMiniGameGears::CGear::GetCenter() const
{
    return {(m_afRect[0] + m_afRect[2]) * 0.5f, (m_afRect[1] + m_afRect[3]) * 0.5f};
}

CMiniGameGears::CBelt::~CBelt() = default;

void CMiniGameGears::CBelt::SetRect(float fLeft, float fTop, float fRight, float fBottom)
{
    m_afRect[0] = fLeft;
    m_afRect[1] = fTop;
    m_afRect[2] = fRight;
    m_afRect[3] = fBottom;
    m_centre = m_endA = m_endB = GetHome();
}

Engine::Geometry::CVector2 CMiniGameGears::CBelt::GetHome() const
{
    return {(m_afRect[0] + m_afRect[2]) * 0.5f, (m_afRect[1] + m_afRect[3]) * 0.5f};
}

CMiniGameGears::CGear* CMiniGameGears::CBelt::GetGear(int32_t nIndex) const
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_gears.size())
        return nullptr;
    return m_gears[static_cast<size_t>(nIndex)].Get();
}

void CMiniGameGears::CBelt::Attach(CGear* pGear)
{
    if (pGear == nullptr)
        return;
    if (m_gears.size() > 2)
        Reset();
    m_gears.emplace_back(pGear);
    if (m_gears.size() == 2) {
        CGear* pFirst = m_gears[0].Get();
        CGear* pSecond = m_gears[1].Get();
        // Both questions come before the links: once joined, each gear would reach the other's
        // fixed power and the driving side could not be told.
        const bool bFirstPowered = pFirst->ReachesFixedPower();
        const bool bSecondPowered = pSecond->ReachesFixedPower();
        // The links are quiet, so no Drive runs: one gear's speed may change, but neither
        // m_bPowered does. A belt turns both gears the same way, so -1 is copied as -1. With power
        // on both sides the first gear sets the speed.
        pSecond->Link(pFirst, true);
        pFirst->Link(pSecond, true);
        if (bFirstPowered)
            pSecond->SetSpeedFrom(pFirst->GetSpeed(), false);
        else if (bSecondPowered)
            pFirst->SetSpeedFrom(pSecond->GetSpeed(), false);
    }
    // Comes last: while SetSpeedFrom runs on the new gear, BeltSpeed sees only its older belts,
    // and a powered partner on one of those still decides.
    pGear->AddBelt(this);
}

void CMiniGameGears::CBelt::Detach()
{
    // The belt leaves every gear it was put on, also the single gear of a belt taken off half-fixed: a gear that
    // kept it would still count the belt's later gears as its partners.
    for (const Engine::CRefPtr<CGear>& pGear : m_gears)
        pGear->RemoveBelt(this);
    // The belt is already off the gears' lists, so IsBeltLinked now tells whether another belt
    // joins the pair; if one does, the links stay.
    if (m_gears.size() == 2) {
        CGear* pFirst = m_gears[0].Get();
        CGear* pSecond = m_gears[1].Get();
        if (!pFirst->IsBeltLinked(pSecond))
            pFirst->Unlink(pSecond);
        if (!pSecond->IsBeltLinked(pFirst))
            pSecond->Unlink(pFirst);
    }
    m_gears.clear();
}

void CMiniGameGears::CBelt::BindObject(PlaceSDK::CPlaceObjectInstance* pObject, PlaceSDK::CPlaceSpriteObject* pSprite)
{
    m_pObject = pObject;
    m_pSpriteObject = pSprite;
}

void CMiniGameGears::CBelt::StretchFrom(const Engine::Geometry::CVector2& end)
{
    m_endA = end;
    m_nStretched = 1;
}

void CMiniGameGears::CBelt::Reset()
{
    Detach();
    m_centre = m_endA = m_endB = GetHome();
}

bool CMiniGameGears::CBelt::HitTest(float x, float y) const
{
    // A stretched belt is hit near the line between its ends, the limit itself being a miss. Reset
    // leaves m_nStretched as it is, so the gear count is what sends a belt taken off back to the
    // box test.
    if (m_nStretched != 0 && m_gears.size() >= 2)
        return Engine::Geometry::DistanceToSegment({m_endA.x, m_endA.y, m_endB.x, m_endB.y}, {x, y}) <
               kBeltHitDistance;
    // The box has the size of m_afRect but follows m_centre, and its edges count as hits.
    const float fHalfWidth = (m_afRect[2] - m_afRect[0]) * 0.5f;
    const float fHalfHeight = (m_afRect[3] - m_afRect[1]) * 0.5f;
    return x >= m_centre.x - fHalfWidth && x <= m_centre.x + fHalfWidth && y >= m_centre.y - fHalfHeight &&
           y <= m_centre.y + fHalfHeight;
}
