"""The back end's catalogue, kept in memory: VAT rates, shelves, products and their prices.

A rule {"catalogue": {"name": NAME, "vats": [...], "shelves": [...], "first_id": N}} makes
the double serve the catalogue calls from a catalogue of its own, seeded with the rates and
the shelves (with their products and prices, as the back end writes them). Creates give new
ids counted from "first_id" (1000 when left out), reads answer what was created, and every
change stays until the rules name another catalogue. Calls on an id the catalogue does not
hold are refused with the JSON-RPC error -32602.
"""

import copy

METHODS = {
    "/api/0.1/common": ("getVats", "createVat", "updateVat", "deleteVat"),
    "/api/0.1/shelf": ("getShelfDetails", "createShelf", "updateShelf", "deleteShelf"),
    "/api/0.1/product": ("createProduct", "updateProduct", "deleteProduct", "createPrice",
                         "updatePrice", "deletePrice"),
    "/api/0.1/upload": ("addProductPicture",),
}

PRODUCT_KEYS = ("title", "subtitle", "image_url", "color_id", "availability", "stock")


class Refused(Exception):
    def __init__(self, message):
        super().__init__(message)
        self.error = {"code": -32602, "message": message}


def serves(path, rpc):
    return rpc in METHODS.get(path, ())


def number(value):
    """An id as the catalogue keeps it; none for anything that is not a whole number."""
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return None
    return int(value) if value == int(value) else None


class Catalogue:
    def __init__(self, seed):
        self.next_id = seed.get("first_id", 1000)
        self.pictures = 0
        self.vats, self.shelves, self.products, self.prices = {}, {}, {}, {}
        for vat in seed.get("vats", []):
            self.vats[vat["id"]] = copy.deepcopy(vat)
        for shelf in seed.get("shelves", []):
            self.shelves[shelf["id"]] = {k: v for k, v in shelf.items() if k != "products"}
            for product in shelf.get("products", []):
                self.keep_product(product, shelf["id"])

    def keep_product(self, product, shelf_id):
        kept = {k: v for k, v in product.items() if k != "prices"}
        kept["shelf_id"] = shelf_id
        self.products[kept["id"]] = kept
        for price in product.get("prices", []):
            self.prices[price["id"]] = dict(price, product_id=kept["id"])

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def call(self, rpc, params):
        if not isinstance(params, dict):
            raise Refused("parameters are not named")
        return getattr(self, rpc)(params)

    # Reading.

    def product_json(self, product_id):
        product = dict(self.products[product_id])
        product["prices"] = [dict(p) for _, p in sorted(self.prices.items())
                             if p["product_id"] == product_id]
        return product

    def shelf_json(self, shelf_id):
        shelf = dict(self.shelves[shelf_id])
        shelf["products"] = [self.product_json(i) for i, p in sorted(self.products.items())
                             if p["shelf_id"] == shelf_id]
        return shelf

    def held(self, table, value, what):
        key = number(value)
        if key is None or key not in table:
            raise Refused("no %s %r" % (what, value))
        return key

    def getVats(self, params):
        return [dict(v) for _, v in sorted(self.vats.items())]

    def getShelfDetails(self, params):
        ids = params.get("ids")
        wanted = sorted(self.shelves) if ids is None else [number(i) for i in ids]
        return [self.shelf_json(i) for i in wanted if i in self.shelves]

    # Shelves.

    def createShelf(self, params):
        name = params.get("name")
        if not isinstance(name, str) or not name:
            raise Refused("a shelf needs a name")
        shelf_id = self.new_id()
        self.shelves[shelf_id] = {"id": shelf_id, "name": name, "order": len(self.shelves) + 1}
        return self.shelf_json(shelf_id)

    def updateShelf(self, params):
        sent = params.get("shelf") if isinstance(params.get("shelf"), dict) else {}
        shelf_id = self.held(self.shelves, sent.get("id"), "shelf")
        self.shelves[shelf_id].update({k: sent[k] for k in ("name", "order") if k in sent})
        return self.shelf_json(shelf_id)

    def deleteShelf(self, params):
        shelf_id = self.held(self.shelves, params.get("id"), "shelf")
        for product_id in [i for i, p in self.products.items() if p["shelf_id"] == shelf_id]:
            self.drop_product(product_id)
        del self.shelves[shelf_id]
        return "ok"

    # Products.

    def product_fields(self, sent, product):
        product.update({k: sent[k] for k in PRODUCT_KEYS if k in sent})
        if "vat_id" in sent:
            vat_id = number(sent["vat_id"])
            # 0 is how the client writes "no rate".
            if vat_id:
                product["vat_id"] = self.held(self.vats, vat_id, "VAT rate")
            else:
                product.pop("vat_id", None)

    def createProduct(self, params):
        sent = params.get("product") if isinstance(params.get("product"), dict) else {}
        shelf_id = self.held(self.shelves, params.get("shelf_id"), "shelf")
        if "id" in sent:
            raise Refused("a new product has no id")
        product = {"id": self.new_id(), "shelf_id": shelf_id}
        self.product_fields(sent, product)
        self.products[product["id"]] = product
        return self.product_json(product["id"])

    def updateProduct(self, params):
        sent = params.get("product") if isinstance(params.get("product"), dict) else {}
        product_id = self.held(self.products, sent.get("id"), "product")
        product = self.products[product_id]
        if "shelf_id" in sent:
            product["shelf_id"] = self.held(self.shelves, sent["shelf_id"], "shelf")
        self.product_fields(sent, product)
        return self.product_json(product_id)

    def drop_product(self, product_id):
        for price_id in [i for i, p in self.prices.items() if p["product_id"] == product_id]:
            del self.prices[price_id]
        del self.products[product_id]

    def deleteProduct(self, params):
        self.drop_product(self.held(self.products, params.get("id"), "product"))
        return "ok"

    def addProductPicture(self, params):
        product_id = self.held(self.products, params.get("product_id"), "product")
        if not params.get("file_data"):
            raise Refused("no picture")
        self.pictures += 1
        self.products[product_id]["image_url"] = (
            "https://pictures.backend.test/products/%d/%d.jpg" % (product_id, self.pictures))
        return self.product_json(product_id)

    # Prices: the back end answers each of them with the whole product.

    def createPrice(self, params):
        product_id = self.held(self.products, params.get("product_id"), "product")
        sent = params.get("price") if isinstance(params.get("price"), dict) else {}
        if "net" not in sent:
            raise Refused("a price needs a net amount")
        price_id = self.new_id()
        self.prices[price_id] = {"id": price_id, "description": sent.get("description", ""),
                                 "net": sent["net"], "product_id": product_id}
        return self.product_json(product_id)

    def updatePrice(self, params):
        sent = params.get("price") if isinstance(params.get("price"), dict) else {}
        price = self.prices[self.held(self.prices, sent.get("id"), "price")]
        price.update({k: sent[k] for k in ("description", "net") if k in sent})
        return self.product_json(price["product_id"])

    def deletePrice(self, params):
        price_id = self.held(self.prices, params.get("id"), "price")
        product_id = self.prices.pop(price_id)["product_id"]
        return self.product_json(product_id)

    # VAT rates.

    def createVat(self, params):
        sent = params.get("vat") if isinstance(params.get("vat"), dict) else {}
        if "rate" not in sent:
            raise Refused("a VAT rate needs a rate")
        vat_id = self.new_id()
        self.vats[vat_id] = {"id": vat_id, "description": sent.get("description", ""),
                             "rate": sent["rate"], "default": False}
        return dict(self.vats[vat_id])

    def updateVat(self, params):
        sent = params.get("vat") if isinstance(params.get("vat"), dict) else {}
        vat = self.vats[self.held(self.vats, sent.get("id"), "VAT rate")]
        vat.update({k: sent[k] for k in ("description", "rate") if k in sent})
        return dict(vat)

    def deleteVat(self, params):
        vat_id = self.held(self.vats, params.get("id"), "VAT rate")
        if any(p.get("vat_id") == vat_id for p in self.products.values()):
            raise Refused("VAT rate %d is in use" % vat_id)
        del self.vats[vat_id]
        return "ok"
