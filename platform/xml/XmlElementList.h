// The result of one CXmlElement::FindChildren search: the matching elements in document order.
#pragma once

#include "platform/xml/XmlElement.h"

#include <cstdint>
#include <vector>

class CXmlDocument;

class CXmlElementList
{
public:
    CXmlDocument* document = nullptr;
    int32_t count = 0; // equals items.size()
    std::vector<CXmlElement> items;
};
