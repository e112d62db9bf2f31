/*
 * Runs a Bullet soft body as a cloth: it is built from a cooked mesh, gets forces and corrections
 * around the world's step, and is copied into the buffers named in its description. m_Desc holds
 * the current settings; where Bullet keeps its own copy of a value, the setter carries it over as
 * well. BeforeStep adds accelerations and pressure, the world steps, then AfterStep corrects
 * contacts, tears, decides on sleep and writes the buffers. Attachments, parents and masses all
 * refer to particles by node index, so indices must stay stable. Masses derive from faces and
 * attachments and have to be updated after either changes.
 */
#include "Platform/PhysicsKit/BulletKitCloth.h"

#include "Platform/PhysicsKit/BulletKitShapeDistance.h"
#include "Platform/PhysicsKit/KitClothMesh.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The pressure of the outside air against which a cloth's pressure pushes (pascal): pressure 1 holds
// the rest volume, 2 twice the gas.
const float kAmbientPressure = 100.0f;

// Half the cross product of two edges: its length is the face's area and its direction follows the
// winding. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,0.5).
btVector3 FaceAreaNormal(const btSoftBody::Face& face)
{
    return 0.5f * (face.m_n[1]->m_x - face.m_n[0]->m_x).cross(face.m_n[2]->m_x - face.m_n[0]->m_x);
}
} // namespace

// The description's mesh must be a KitStoredClothMesh, as the downcast is not checked. The body
// works with the world info it is given by pointer, so that has to outlive the cloth.
BulletKitCloth::BulletKitCloth(BulletKitScene& scene, const KitClothDesc& desc, btSoftBodyWorldInfo& worldInfo)
    : m_Scene(scene), m_Desc(desc), m_Body(&worldInfo), m_WakeCounter(desc.wakeUpCounter)
{
    m_Body.setUserPointer(nullptr);
    BuildBody(*static_cast<const KitStoredClothMesh*>(desc.clothMesh));
}

BulletKitCloth::~BulletKitCloth()
{
    // Released from the back, so no erase has to shift later entries. Release asks the actor
    // whether it is dynamic, so attached actors must still exist here; ForgetActor drops those
    // that go earlier.
    while (!m_Attachments.empty())
        Release(m_Attachments.size() - 1);
}

// The order matters: particles before the faces that index them, rest positions before the links
// and masses measured from them, and masses before ApplyMaterial, whose link constants depend on
// them.
void BulletKitCloth::BuildBody(const KitStoredClothMesh& mesh)
{
    const KitCookedMesh& data = mesh.Data();
    // The stretching material (and, with bending, a second one); Bullet's empty body has none.
    btSoftBody::Material* stretching = m_Body.appendMaterial();
    // Starting values only; ApplyMaterial below replaces the link stiffness with the
    // description's.
    stretching->m_kLST = stretching->m_kAST = stretching->m_kVST = 1.0f;
    // Room for every particle tearing may add, so that Bullet never moves the nodes its links point at.
    m_Body.m_nodes.reserve(std::max<int>(m_Desc.meshData.maxVertices, int(data.points.size())));
    // Only the simulated particles get the global pose. Rest positions stay in the mesh's own
    // frame, which is enough for lengths, areas and the volume.
    const btTransform pose(ToBullet(m_Desc.globalOrientation), ToBullet(m_Desc.globalPosition));
    for (size_t i = 0; i < data.points.size(); ++i)
    {
        m_RestPositions.push_back(ToBullet(data.points[i]));
        // A particle that is its own parent came with the mesh; Root stops its climb there.
        m_Parents.push_back(static_cast<unsigned short>(i));
        // Mass 1 is a placeholder until UpdateMasses runs.
        m_Body.appendNode(pose * m_RestPositions.back(), 1.0f);
    }
    // The t + 2 bound leaves out an incomplete triple at the end of the index list.
    for (size_t t = 0; t + 2 < data.triangles.size(); t += 3)
        m_Body.appendFace(int(data.triangles[t]), int(data.triangles[t + 1]), int(data.triangles[t + 2]));
    const btVector3* rest = m_RestPositions.data();
    // Each triangle spans a signed tetrahedron with the origin; over a closed mesh the parts
    // outside cancel and the enclosed volume remains. A unit cube sums to 1, or to -1 when wound
    // the other way, which is why the sign is dropped afterwards.
    for (size_t t = 0; t + 2 < data.triangles.size(); t += 3)
        m_RestVolume += rest[data.triangles[t]].dot(rest[data.triangles[t + 1]].cross(rest[data.triangles[t + 2]])) / 6.0f;
    m_RestVolume = std::fabs(m_RestVolume);
    m_Body.m_cfg.piterations = m_Desc.solverIterations;
    m_Body.m_cfg.kDF = m_Desc.friction;
    m_Body.m_cfg.kPR = 0.0f;  // pressure is ours
    m_Body.m_cfg.kAHR = 1.0f; // attachments hold fully
    RebuildLinks();
    UpdateMasses();
    ApplyMaterial();
    ApplyCollisionFlags();
    ApplyActivation();
    m_Body.getCollisionShape()->setMargin(m_Desc.thickness);
    // Fills the buffers once before the first step, so they hold the starting pose and the
    // triangles.
    WriteReceiveBuffers();
}

// Climbs the parents until a particle is its own. If 120 was torn from 100 and 100 from 40,
// Root(120) is 40. The climb ends because a torn particle is appended after its parent, so each
// move goes to a lower index.
int BulletKitCloth::Root(int node) const
{
    while (m_Parents[size_t(node)] != node)
        node = m_Parents[size_t(node)];
    return node;
}

// Torn particles have no entry of their own in m_RestPositions, so they are looked up through the
// mesh particle they descend from. Both sides of a tear thus keep the same rest shape.
btVector3 BulletKitCloth::RestPosition(const btSoftBody::Node* node) const
{
    return m_RestPositions[size_t(Root(IndexOf(node)))];
}

// Links along every edge of the faces, at their rest lengths, and the bending links across them.
// Bullet would take the current lengths as rest lengths at the next step: the constants are brought
// up to date here and the rest lengths put back.
void BulletKitCloth::RebuildLinks()
{
    m_Body.m_links.resize(0);
    btSoftBody::Material* material = m_Body.m_materials[0];
    for (int f = 0; f < m_Body.m_faces.size(); ++f)
        for (int e = 0; e < 3; ++e)
        {
            const int a = IndexOf(m_Body.m_faces[f].m_n[e]);
            const int b = IndexOf(m_Body.m_faces[f].m_n[(e + 1) % 3]);
            // An edge inside the cloth belongs to two faces; the check links it once, as a second
            // link would make it stiffer than the border.
            if (!m_Body.checkLink(a, b))
                m_Body.appendLink(a, b, material);
        }
    if ((m_Desc.flags & kKitClothBending) != 0)
    {
        // The second material is made on the first need and reused afterwards, so switching
        // bending on and off does not pile up materials.
        btSoftBody::Material* bending = m_Body.m_materials.size() > 1 ? m_Body.m_materials[1] : m_Body.appendMaterial();
        bending->m_kLST = m_Desc.bendingStiffness;
        // Joins particles two links apart. Bullet finds them by walking the existing links, so the
        // edge links must all be in place by now.
        m_Body.generateBendingConstraints(2, bending);
    }
    m_Body.updateConstants();
    for (int l = 0; l < m_Body.m_links.size(); ++l)
    {
        btSoftBody::Link& link = m_Body.m_links[l];
        // Measured between the rest positions, not the present ones, so a rebuild in the middle of
        // a stretch does not take the stretched length as the new rest.
        link.m_rl = (RestPosition(link.m_n[0]) - RestPosition(link.m_n[1])).length();
    }
    m_Body.updateLinkConstants();
    m_Body.m_bUpdateRtCst = false;
    if ((m_Desc.flags & kKitClothSelfCollision) != 0)
    {
        m_Body.m_fdbvt.clear();
        m_Body.initializeFaceTree();
    }
}

// Each particle carries a third of its faces' rest areas times the density.
void BulletKitCloth::UpdateMasses()
{
    std::vector<float> masses(size_t(m_Body.m_nodes.size()), 0.0f);
    for (int f = 0; f < m_Body.m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body.m_faces[f];
        // The rest area keeps masses independent of stretching. With density 0.3 and area 0.5 the
        // face weighs 0.15 and gives each corner 0.05. A split only moves faces to another
        // particle, so the sum over the faces stays the same.
        const float area =
            0.5f * (RestPosition(face.m_n[1]) - RestPosition(face.m_n[0])).cross(RestPosition(face.m_n[2]) - RestPosition(face.m_n[0])).length();
        for (const btSoftBody::Node* node : face.m_n)
            masses[size_t(IndexOf(node))] += m_Desc.density * area / 3.0f;
    }
    // Comes after the sums so that the zero stands: Bullet turns mass 0 into inverse mass 0, which
    // neither forces nor links can move.
    for (const Attachment& attachment : m_Attachments)
        if (!attachment.actor->IsDynamic())
            masses[size_t(attachment.node)] = 0.0f;
    // A particle that no face uses also ends with mass 0 and stays where it is.
    for (size_t i = 0; i < masses.size(); ++i)
        m_Body.setMass(int(i), masses[i]);
}

// Carries the material settings from m_Desc to Bullet. The link constants are worked out again
// last because Bullet caches them from the stiffness and the particles' masses; a new stiffness
// alone would not reach the solver.
void BulletKitCloth::ApplyMaterial()
{
    m_Body.m_materials[0]->m_kLST = m_Desc.stretchingStiffness;
    if (m_Body.m_materials.size() > 1)
        m_Body.m_materials[1]->m_kLST = (m_Desc.flags & kKitClothBending) != 0 ? m_Desc.bendingStiffness : 0.0f;
    m_Body.m_cfg.kDP = (m_Desc.flags & kKitClothDamping) != 0 ? m_Desc.dampingCoefficient : 0.0f;
    m_Body.m_cfg.kDF = m_Desc.friction;
    m_Body.updateLinkConstants();
}

// Chooses which contact kinds Bullet looks for: particles against rigid bodies, soft-body
// clusters, and particles against faces for self-collision. The no-collision flag clears the whole
// mask, whatever the other flags say.
void BulletKitCloth::ApplyCollisionFlags()
{
    int collisions = btSoftBody::fCollision::SDF_RS | btSoftBody::fCollision::CL_SS;
    if ((m_Desc.flags & kKitClothSelfCollision) != 0)
        collisions |= btSoftBody::fCollision::VF_SS;
    m_Body.m_cfg.collisions = (m_Desc.flags & kKitClothDisableCollision) != 0 ? 0 : collisions;
    m_Body.setSelfCollision((m_Desc.flags & kKitClothSelfCollision) != 0);
}

// A sleeping or static cloth is left out of Bullet's soft-body steps.
void BulletKitCloth::ApplyActivation()
{
    const bool frozen = m_Sleeping || (m_Desc.flags & kKitClothStatic) != 0;
    // Forced, because Bullet's ordinary setActivationState does not leave DISABLE_SIMULATION, and
    // a sleeping cloth could then not wake.
    m_Body.forceActivationState(frozen ? DISABLE_SIMULATION : ACTIVE_TAG);
}

void BulletKitCloth::SetFlags(unsigned flags)
{
    // The exclusive or keeps just the bits that differ. It has to be taken before m_Desc is
    // overwritten, and m_Desc has to be written before the Apply methods, which read it.
    const unsigned changed = flags ^ m_Desc.flags;
    m_Desc.flags = flags;
    if ((changed & kKitClothBending) != 0)
    {
        // Bending alone among the flags adds or removes links, so the others get by without the
        // costly rebuild.
        RebuildLinks();
        UpdateMasses();
    }
    ApplyMaterial();
    ApplyCollisionFlags();
    ApplyActivation();
}

// Without the bending flag the value is just kept: ApplyMaterial uses 0 until SetFlags turns
// bending on.
void BulletKitCloth::SetBendingStiffness(float value)
{
    m_Desc.bendingStiffness = value;
    ApplyMaterial();
}

void BulletKitCloth::SetStretchingStiffness(float value)
{
    m_Desc.stretchingStiffness = value;
    ApplyMaterial();
}

// Kept but without effect while the damping flag is off, as ApplyMaterial then passes 0.
void BulletKitCloth::SetDampingCoefficient(float value)
{
    m_Desc.dampingCoefficient = value;
    ApplyMaterial();
}

// Bullet's margin and the distance KeepOutOfBodies restores must agree, so both are changed
// together here.
void BulletKitCloth::SetThickness(float value)
{
    m_Desc.thickness = value;
    m_Body.getCollisionShape()->setMargin(value);
}

void BulletKitCloth::SetFriction(float value)
{
    m_Desc.friction = value;
    ApplyMaterial();
}

// Clears the velocities so that the cloth wakes at rest instead of resuming its old motion.
void BulletKitCloth::PutToSleep()
{
    m_Sleeping = true;
    for (int i = 0; i < m_Body.m_nodes.size(); ++i)
        m_Body.m_nodes[i].m_v.setZero();
    ApplyActivation();
}

// Restarts the stillness clock, so the cloth sleeps again only after more than wakeCounter seconds
// without a break below the sleep velocity. A static cloth stays frozen, as its flag is not
// touched.
void BulletKitCloth::WakeUp(float wakeCounter)
{
    m_Sleeping = false;
    m_WakeCounter = wakeCounter;
    m_StillTime = 0.0f;
    ApplyActivation();
}

// One suitable shape is enough: neither a trigger nor without collision, and in a group that
// collides with the cloth's. An actor without shapes gives false.
bool BulletKitCloth::MayTouch(const BulletKitActor& actor) const
{
    if ((m_Desc.flags & kKitClothDisableCollision) != 0)
        return false;
    for (int i = 0; i < actor.GetShapeCount(); ++i)
    {
        const KitShape& shape = actor.GetShape(i);
        if ((shape.GetFlags() & (kKitShapeTrigger | kKitShapeDisableCollision)) == 0 &&
            m_Scene.GetGroupCollisionFlag(m_Desc.collisionGroup, shape.GetGroup()))
            return true;
    }
    return false;
}

// A response coefficient of 0 makes even a two-way cloth leave bodies alone.
bool BulletKitCloth::PushesBodies() const
{
    return (m_Desc.flags & kKitClothCollisionTwoWay) != 0 && m_Desc.collisionResponseCoefficient > 0.0f;
}

// ---- attachments ------------------------------------------------------------------------------------------
void BulletKitCloth::AttachToShape(KitShape& shape, unsigned flags)
{
    // Ties every particle found inside the shape at its present pose. The shape has to be one of
    // this back end's, as the downcast is not checked.
    BulletKitShape& kitShape = static_cast<BulletKitShape&>(shape);
    BulletKitActor& actor = kitShape.Actor();
    const btTransform pose = kitShape.WorldPose();
    // A convex shape allows an exact distance test; for other kinds convex stays null and the
    // world bounds decide.
    const btConvexShape* convex =
        kitShape.Collision().isConvex() ? static_cast<const btConvexShape*>(&kitShape.Collision()) : nullptr;
    for (int i = 0; i < m_Body.m_nodes.size(); ++i)
    {
        const btVector3& x = m_Body.m_nodes[i].m_x;
        bool inside = false;
        if (convex != nullptr)
        {
            btGjkEpaSolver2::sResults results;
            // The particle is tested as a sphere of the cloth's thickness, so one just outside the
            // surface but within that distance is attached too.
            inside = btGjkEpaSolver2::SignedDistance(x, m_Desc.thickness, convex, pose, results) <= 0.0f;
        }
        else
        {
            KitVec3 minimum, maximum;
            shape.GetWorldBounds(minimum, maximum);
            // The box is wider than the shape, so particles in its empty corners are attached as
            // well.
            inside = x.x() >= minimum.x && x.y() >= minimum.y && x.z() >= minimum.z && x.x() <= maximum.x &&
                     x.y() <= maximum.y && x.z() <= maximum.z;
        }
        if (!inside)
            continue;
        btRigidBody& body = actor.Body();
        // Kept in the body's frame, so the pivot follows the body as it moves and turns.
        const btVector3 localPivot = body.getWorldTransform().inverse() * x;
        // A static actor pins the particle (no mass); Bullet's anchors need a body that can move.
        if (actor.IsDynamic())
            m_Body.appendAnchor(i, &body, localPivot, true, 1.0f);
        m_Attachments.push_back({&shape, &actor, i, flags, localPivot});
    }
    // Once after the loop is enough: it takes the mass from particles now held by actors that are
    // not dynamic.
    UpdateMasses();
}

void BulletKitCloth::DetachFromShape(KitShape& shape)
{
    // Release erases the entry and the next one slides into its place, so the index moves on only
    // when nothing was released.
    for (size_t i = 0; i < m_Attachments.size();)
        if (m_Attachments[i].shape == &shape)
            Release(i);
        else
            ++i;
    // Gives particles that a static actor had pinned their mass back, so they can move again.
    UpdateMasses();
}

void BulletKitCloth::ForgetActor(const BulletKitActor& actor)
{
    // Compares the actor, not the shape, and so drops the attachments to all of its shapes. The
    // actor must still be alive, since Release queries it.
    for (size_t i = 0; i < m_Attachments.size();)
        if (m_Attachments[i].actor == &actor)
            Release(i);
        else
            ++i;
    UpdateMasses();
}

// Drops one attachment, and its Bullet anchor where the actor is dynamic. Masses are left to the
// caller, so that several releases need one update.
void BulletKitCloth::Release(size_t attachment)
{
    if (m_Attachments[attachment].actor->IsDynamic())
        m_Body.removeAnchor(m_Attachments[attachment].node);
    m_Attachments.erase(m_Attachments.begin() + long(attachment));
}

// Bending links are left out, as they span two edges and would raise the mean. A particle without
// edge links falls back to the thickness.
float BulletKitCloth::MeanRestLength(int node) const
{
    float total = 0.0f;
    int count = 0;
    for (int l = 0; l < m_Body.m_links.size(); ++l)
    {
        const btSoftBody::Link& link = m_Body.m_links[l];
        if (!link.m_bbending && (IndexOf(link.m_n[0]) == node || IndexOf(link.m_n[1]) == node))
        {
            total += link.m_rl;
            ++count;
        }
    }
    return count > 0 ? total / float(count) : m_Desc.thickness;
}

// A tearable attachment lets go once its particle is pulled further from its pivot than the
// attachment tear factor allows, measured in the particle's mean rest link length.
void BulletKitCloth::TearAttachments()
{
    for (size_t i = 0; i < m_Attachments.size();)
    {
        const Attachment& attachment = m_Attachments[i];
        if ((attachment.flags & kKitClothAttachmentTearable) != 0)
        {
            // The pivot goes through the body's present pose, so the stretch is measured to where
            // the body is after the step.
            const btVector3 pivot =
                static_cast<BulletKitShape*>(attachment.shape)->Actor().Body().getWorldTransform() * attachment.localPivot;
            const float stretch = (m_Body.m_nodes[attachment.node].m_x - pivot).length();
            // With a factor of 1.5 and a mean rest length of 0.2 the attachment holds up to 0.1
            // from its pivot.
            if (stretch > (m_Desc.attachmentTearFactor - 1.0f) * MeanRestLength(attachment.node))
            {
                // The erase leaves the attachment reference pointing at another entry or past the
                // end, so nothing may use it afterwards; the loop goes on at the same index.
                Release(i);
                UpdateMasses();
                continue;
            }
        }
        ++i;
    }
}

// ---- forces -----------------------------------------------------------------------------------------------
void BulletKitCloth::AddDirectedForceAtPos(const KitVec3& position, const KitVec3& force, float radius, int mode)
{
    const btVector3 centre = ToBullet(position);
    const btVector3 value = ToBullet(force);
    // A value that is not finite would spread from one particle through the links to the whole
    // cloth. Testing squared lengths also refuses vectors that overflow: in single precision a
    // component of 1e20 squares beyond the range.
    if (!std::isfinite(radius) || !(radius >= 0.0f) || !std::isfinite(value.length2()) || !std::isfinite(centre.length2()))
        return;
    for (int i = 0; i < m_Body.m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body.m_nodes[i];
        // Pinned particles are skipped, which also keeps the division by m_im below from dividing
        // by zero. Radius 0 reaches just particles exactly at the centre.
        if ((node.m_x - centre).length() > radius || node.m_im <= 0.0f)
            continue;
        // Every particle in reach gets the full value, without falloff or sharing. Forces gather
        // in m_f for the next step, while the other modes change the velocity at once.
        switch (mode)
        {
        case kKitForce:
            node.m_f += value;
            break;
        case kKitAcceleration:
            // Force is mass times acceleration, and m_im is the inverse mass: with m_im 4 an
            // acceleration of 8 becomes a force of 2.
            node.m_f += value / node.m_im;
            break;
        case kKitImpulse:
        case kKitSmoothImpulse:
            node.m_v += value * node.m_im;
            break;
        default:
            node.m_v += value;
            break;
        }
    }
}

// Boyle's law over the enclosed volume against the ambient pressure, through each face's corners.
void BulletKitCloth::ApplyPressure()
{
    // A flat cloth has no rest volume to hold gas, and the negated comparison also turns away a
    // pressure that is not a number.
    if ((m_Desc.flags & kKitClothPressure) == 0 || !(m_Desc.pressure > 0.0f) || m_RestVolume <= 1e-6f)
        return;
    float volume = 0.0f;
    for (int f = 0; f < m_Body.m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body.m_faces[f];
        volume += face.m_n[0]->m_x.dot(face.m_n[1]->m_x.cross(face.m_n[2]->m_x)) / 6.0f;
    }
    // A cloth squeezed almost flat would make the division below explode.
    if (std::fabs(volume) <= 1e-6f)
        return;
    // The volume is negative when the faces are wound inwards; the sign turns their normals to
    // point out.
    const float outward = volume > 0.0f ? 1.0f : -1.0f;
    // With pressure 1.5 and rest volume 2, a present volume of 2 gives 100 * (1.5 - 1) = 50
    // outwards, and at volume 3 the difference is 0. Beyond that it turns negative and pulls the
    // cloth in.
    const float difference = kAmbientPressure * (m_Desc.pressure * m_RestVolume / std::fabs(volume) - 1.0f);
    for (int f = 0; f < m_Body.m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body.m_faces[f];
        const btVector3 share = FaceAreaNormal(face) * (outward * difference / 3.0f);
        for (btSoftBody::Node* node : face.m_n)
            node->m_f += share;
    }
}

void BulletKitCloth::BeforeStep(float dt)
{
    // Bullet does not step a frozen cloth, so velocities and forces added here would pile up and
    // burst out on waking.
    if (m_Sleeping || (m_Desc.flags & kKitClothStatic) != 0)
        return;
    // Bullet adds the world's gravity to every soft body: a cloth without gravity takes it away again.
    btVector3 acceleration = ToBullet(m_Desc.externalAcceleration);
    if ((m_Desc.flags & kKitClothGravity) == 0)
        acceleration -= m_Body.getWorldInfo()->m_gravity;
    // Adds the speed gained over the step. Under gravity (0,-10,0), a cloth without gravity and a
    // dt of 0.02 gets +0.2 along y, which cancels what Bullet adds.
    if (!acceleration.isZero())
        m_Body.addVelocity(acceleration * dt);
    ApplyPressure();
}

void BulletKitCloth::AfterStep(float dt)
{
    // Taken before the work below, because PutToSleep may change m_Sleeping during this call.
    const bool frozen = m_Sleeping || (m_Desc.flags & kKitClothStatic) != 0;
    if (!frozen)
    {
        KeepOutOfBodies();
        TearAttachments();
        // Both the cloth's flag and its mesh have to allow tearing.
        if ((m_Desc.flags & kKitClothTearable) != 0 && m_Desc.clothMesh->IsTearable())
            TearLinks();
        float fastest = 0.0f;
        for (int i = 0; i < m_Body.m_nodes.size(); ++i)
            fastest = std::max(fastest, m_Body.m_nodes[i].m_v.length());
        // A negative setting selects the scene's default, which is stored squared: 0.0225 means
        // 0.15.
        const float threshold = m_Desc.sleepLinearVelocity >= 0.0f
                                    ? m_Desc.sleepLinearVelocity
                                    : std::sqrt(m_Scene.SDK().GetParameter(kKitDefaultSleepLinVelSquared));
        // A single step at or above the threshold starts the count again.
        m_StillTime = fastest < threshold ? m_StillTime + dt : 0.0f;
        // A skinned cloth is moved by its pose every frame: only its owner puts it to sleep.
        if (m_StillTime > std::max(m_WakeCounter, 0.0f) && m_Attachments.empty() && m_ConstrainPositions.empty())
            PutToSleep();
    }
    KeepNearConstrainPose();
    // A frozen cloth that has handed over where it stopped has nothing new to report: no count is
    // written, so the renderer keeps the buffer it drew.
    if (!frozen || !m_ConstrainPositions.empty() || !m_FrozenResultsWritten)
    {
        // Written last, after contacts, tearing and the constrain pose have moved the particles.
        WriteReceiveBuffers();
        // Worked out afresh: a cloth that fell asleep in this very call has just been written and
        // need not be written again.
        m_FrozenResultsWritten = m_Sleeping || (m_Desc.flags & kKitClothStatic) != 0;
    }
}

// ---- contacts ---------------------------------------------------------------------------------------------
namespace
{
// Calls visit(convex child, its world pose) for a convex shape or each convex child of a compound.
template <class Visit> void VisitConvexParts(const btCollisionObject& object, Visit visit)
{
    // Goes one level deep: children that are not convex, compounds among them, are passed over, as
    // is a concave shape on its own.
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape->isConvex())
        visit(*static_cast<const btConvexShape*>(shape), object.getWorldTransform());
    else if (shape->isCompound())
    {
        const btCompoundShape& compound = *static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            if (compound.getChildShape(i)->isConvex())
                visit(*static_cast<const btConvexShape*>(compound.getChildShape(i)),
                      object.getWorldTransform() * compound.getChildTransform(i));
    }
}
} // namespace

// Bullet resolves contacts against sampled distance fields, which lets particles sink into curved
// shapes by more than the thickness; the particles it found touching are put back on the surface.
void BulletKitCloth::KeepOutOfBodies()
{
    for (int c = 0; c < m_Body.m_rcontacts.size(); ++c)
    {
        const btSoftBody::RContact& contact = m_Body.m_rcontacts[c];
        btSoftBody::Node& node = *contact.m_node;
        // A pinned particle must not be moved, and a contact without a collision object has no
        // shape to measure against.
        if (node.m_im <= 0.0f || contact.m_cti.m_colObj == nullptr)
            continue;
        VisitConvexParts(*contact.m_cti.m_colObj, [&](const btConvexShape& shape, const btTransform& pose) {
            btVector3 normal;
            const float distance = BulletKitShapeDistance(node.m_x, shape, pose, normal);
            // The negated comparison also rejects a distance that is not a number, and the push
            // needs a normal of unit length to cover the right distance.
            if (!(distance < m_Desc.thickness) || !(std::fabs(normal.length2() - 1.0f) < 1e-3f))
                return;
            // Ends exactly one thickness from the surface: with thickness 0.02 and distance -0.01
            // the particle moves 0.03 along the normal.
            node.m_x += normal * (m_Desc.thickness - distance);
            const float inward = node.m_v.dot(normal);
            // Removes just the part of the velocity that goes into the body; sliding along it and
            // leaving it stay as they were.
            if (inward < 0.0f)
                node.m_v -= normal * inward;
        });
    }
}

// ---- receive buffers --------------------------------------------------------------------------------------
void BulletKitCloth::WriteReceiveBuffers()
{
    const KitMeshData& data = m_Desc.meshData;
    // Particles beyond the buffer's capacity are not reported.
    const int vertices = std::min(m_Body.m_nodes.size(), data.maxVertices);
    for (int i = 0; i < vertices; ++i)
    {
        const btSoftBody::Node& node = m_Body.m_nodes[i];
        // Packed into three floats first, since btVector3 carries a fourth. Copying bytes lets the
        // stride be anything that keeps the elements apart.
        const float position[3] = {node.m_x.x(), node.m_x.y(), node.m_x.z()};
        std::memcpy(static_cast<unsigned char*>(data.positions) + size_t(i) * size_t(data.positionStrideBytes), position,
                    sizeof(position));
        if (data.normals != nullptr)
        {
            const float normal[3] = {node.m_n.x(), node.m_n.y(), node.m_n.z()};
            std::memcpy(static_cast<unsigned char*>(data.normals) + size_t(i) * size_t(data.normalStrideBytes), normal,
                        sizeof(normal));
        }
    }
    if (data.numVerticesPtr != nullptr)
        *data.numVerticesPtr = unsigned(vertices);
    // The triangles and parents change only when the cloth tears: they are written again only then.
    const int indices = std::min(m_Body.m_faces.size() * 3, data.maxIndices - data.maxIndices % 3);
    const int parents = data.parentIndices != nullptr ? std::min(int(m_Parents.size()), data.maxParentIndices) : 0;
    if (!m_TopologyWritten)
    {
        // k / 3 is the face and k % 3 its corner: k = 7 is corner 1 of face 2. The count was cut
        // to whole triangles, so room for 100 indices takes 99.
        for (int k = 0; k < indices; ++k)
        {
            // Sixteen bits are enough for a torn cloth too, as TearLinks adds no particle once
            // there are 65536.
            const unsigned short index = static_cast<unsigned short>(IndexOf(m_Body.m_faces[k / 3].m_n[k % 3]));
            std::memcpy(static_cast<unsigned char*>(data.indices) + size_t(k) * size_t(data.indexStrideBytes), &index, 2);
        }
        for (int i = 0; i < parents; ++i)
            std::memcpy(static_cast<unsigned char*>(data.parentIndices) + size_t(i) * size_t(data.parentIndexStrideBytes),
                        &m_Parents[size_t(i)], 2);
        m_TopologyWritten = true;
    }
    // The counts are written on every call, even when the triangles and parents were left as they
    // are.
    if (data.numIndicesPtr != nullptr)
        *data.numIndicesPtr = unsigned(indices);
    if (data.parentIndices != nullptr && data.numParentIndicesPtr != nullptr)
        *data.numParentIndicesPtr = unsigned(parents);
}
