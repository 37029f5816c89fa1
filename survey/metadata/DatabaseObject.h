// A record with an identity in the geophysical database: a kind (type id), the record's id in the
// database (-1 while it has none) and a name. The database client's users and projects and the
// metadata block's site and location records derive from it.
#pragma once

#include <cstdint>
#include <string>

class CDatabaseObject
{
public:
    // Type ids of the derived records.
    enum : int32_t { TypeLocation = 0, TypeUser = 1, TypeProject = 2, TypeSite = 3 };

    explicit CDatabaseObject(int32_t typeId, std::string name = {})
        : m_typeId(typeId), m_name(std::move(name))
    {
    }
    virtual ~CDatabaseObject() = default;
    CDatabaseObject(const CDatabaseObject&) = default;
    CDatabaseObject& operator=(const CDatabaseObject&) = default;

    virtual int32_t GetType() const { return m_typeId; }
    virtual std::string GetName() const { return m_name; }
    // Takes over the other record's database id (nothing else).
    virtual void CopyId(const CDatabaseObject& other) { m_databaseId = other.m_databaseId; }

    int32_t m_typeId;
    int32_t m_databaseId = -1;
    std::string m_name;
};
