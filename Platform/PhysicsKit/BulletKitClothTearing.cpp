#include "Platform/PhysicsKit/BulletKitCloth.h"

// A link stretched past the tear factor splits one of its particles: the new particle takes the
// faces that lie on the far side of the plane through the particle across the link, so the cloth
// opens there. Never past the receive buffers' capacity.
void BulletKitCloth::TearLinks()
{
    bool tore = false;
    for (int l = 0; l < m_Body.m_links.size(); ++l)
    {
        const btSoftBody::Link& link = m_Body.m_links[l];
        if (link.m_bbending || link.m_rl <= 0.0f)
            continue;
        const float length = (link.m_n[0]->m_x - link.m_n[1]->m_x).length();
        if (length <= link.m_rl * m_Desc.tearFactor)
            continue;
        if (m_Body.m_nodes.size() >= m_Desc.meshData.maxVertices || m_Body.m_nodes.size() >= 65536)
            break;
        const int a = IndexOf(link.m_n[0]);
        const int b = IndexOf(link.m_n[1]);
        if (SplitNode(a, b) || SplitNode(b, a))
        {
            tore = true;
            break; // the links are rebuilt; the next step looks again
        }
    }
    if (tore)
    {
        // Pressure needs a closed cloth.
        m_Desc.flags &= ~unsigned(kKitClothPressure);
        m_TopologyWritten = false;
        RebuildLinks();
        UpdateMasses();
        ApplyMaterial();
    }
}

bool BulletKitCloth::SplitNode(int node, int other)
{
    const btVector3 origin = m_Body.m_nodes[node].m_x;
    const btVector3 across = m_Body.m_nodes[other].m_x - origin;
    std::vector<int> moving, staying;
    for (int f = 0; f < m_Body.m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body.m_faces[f];
        if (face.m_n[0] != &m_Body.m_nodes[node] && face.m_n[1] != &m_Body.m_nodes[node] &&
            face.m_n[2] != &m_Body.m_nodes[node])
            continue;
        const btVector3 centre = (face.m_n[0]->m_x + face.m_n[1]->m_x + face.m_n[2]->m_x) / 3.0f;
        ((centre - origin).dot(across) > 0.0f ? moving : staying).push_back(f);
    }
    // A particle with faces on one side only has nothing to open.
    if (moving.empty() || staying.empty())
        return false;
    const btSoftBody::Node& source = m_Body.m_nodes[node];
    const btVector3 velocity = source.m_v;
    m_Body.appendNode(source.m_x, 1.0f);
    const int added = m_Body.m_nodes.size() - 1;
    m_Body.m_nodes[added].m_v = velocity;
    m_Body.m_nodes[added].m_n = m_Body.m_nodes[node].m_n;
    m_Parents.push_back(static_cast<unsigned short>(node));
    for (int f : moving)
        for (btSoftBody::Node*& corner : m_Body.m_faces[f].m_n)
            if (corner == &m_Body.m_nodes[node])
                corner = &m_Body.m_nodes[added];
    return true;
}
