#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// What the back end answers for a merchant's catalogue, as the download stores it: a few VAT
// rates, then shelves of twenty products with one price each.
struct DownloadCatalogue {
    struct Vat {
        long long identifier;
        std::string label;
        std::string rate;
    };
    struct Price {
        long long identifier;
        std::string label;
        std::string value;
    };
    struct Product {
        long long identifier;
        std::string title;
        std::string subtitle;
        long long order;
        long long stock;
        long long color;
        long long vatId;
        Price price;
    };
    struct Shelf {
        long long identifier;
        std::string name;
        long long order;
        std::vector<Product> products;
    };

    std::vector<Vat> vats;
    std::vector<Shelf> shelves;

    static DownloadCatalogue ofProducts(std::size_t products);
};

} // namespace bench
