/*
 * Builds the built-in help articles as lists of HelpBlock values and turns a block into the plain
 * text that help search looks in. helpBlocks() picks one article function by topic; that function
 * writes its text through the small builders at the top, which set the kind together with the
 * fields that kind uses. Articles that mention shortcuts also receive the caller's KeyText and
 * splice its spelling into their sentences, so the same topic can read differently from one
 * desktop to another. Nothing is cached or shared between calls apart from one constant string.
 */
#include "ui/model/helparticles.h"

#include <utility>

namespace {

using Kind = HelpBlock::Kind;

// Base of the builders whose content is a single string. It leaves items, shortcuts and url at
// their defaults, which matters because HelpBlock's equality compares every field: two blocks of
// the same kind and text are equal only while the unused fields stay empty.
HelpBlock text(Kind kind, const QString &value)
{
    HelpBlock block;
    block.kind = kind;
    block.text = value;
    return block;
}

HelpBlock paragraph(const QString &value)
{
    return text(Kind::Paragraph, value);
}

// Headings are plain, so asterisks or backticks put in the value would stay in the text as
// ordinary characters. The articles below quote messages with typographic quotes instead.
HelpBlock heading(const QString &value)
{
    return text(Kind::Heading, value);
}

HelpBlock note(const QString &value)
{
    return text(Kind::Note, value);
}

HelpBlock warning(const QString &value)
{
    return text(Kind::Warning, value);
}

// Counterpart of text() for the kinds that carry several strings. It fills items and leaves text
// empty, so the kind passed must be one whose text is read from items, as searchableText() does
// for Steps and Bullets.
HelpBlock list(Kind kind, const QStringList &items)
{
    HelpBlock block;
    block.kind = kind;
    block.items = items;
    return block;
}

// Use this where the reader must follow the items in order, and bullets() where order carries no
// meaning. Only the kind differs; the items are stored in the order given in both cases.
HelpBlock steps(const QStringList &items)
{
    return list(Kind::Steps, items);
}

HelpBlock bullets(const QStringList &items)
{
    return list(Kind::Bullets, items);
}

// The title goes through text(), so it lands in the same field as a paragraph's text and is found
// by search. The address is kept only as a QUrl and is not part of the searchable text.
HelpBlock link(const QString &title, const QString &address)
{
    HelpBlock block = text(Kind::Link, title);
    block.url = QUrl(address);
    return block;
}

// Base of the documentation links. It has no trailing slash because the paths appended to it start
// with one; adding a slash here would double it in each link.
const QString kDocs = QStringLiteral("https://developers.cloudflare.com");

// The connection steps condense what the token, Account ID and S3 key articles explain at length,
// so a change to the connect flow has to be carried into those as well.
QList<HelpBlock> gettingStarted()
{
    // Each long sentence is several adjacent literals that the compiler joins with nothing in
    // between, so every piece but the last must carry its own space at the break: "It shows your "
    // followed by "buckets" reads correctly only because of the space before the closing quote.
    // The cross-reference to *Creating an API Token* is emphasised text, not a link, and repeats
    // that topic's title by hand; renaming the topic in the title table does not update it.
    return {
        paragraph(QStringLiteral(
            "Cairnbox is a desktop client for **Cloudflare R2** object storage. It shows your "
            "buckets in a sidebar and lets you browse, upload, download and share files much as "
            "you would in the file manager.")),
        heading(QStringLiteral("What you need")),
        bullets({
            QStringLiteral("A Cloudflare account with **R2 enabled**. The first time you open R2 "
                           "in the Cloudflare dashboard you are asked to activate it; R2 has a "
                           "free tier, but Cloudflare requires a payment method on file."),
            QStringLiteral("An **R2 API token**. You create one in the dashboard in about a "
                           "minute; see *Creating an API Token*."),
            QStringLiteral("Your **Account ID**, a 32-character code shown on the R2 overview "
                           "page."),
        }),
        heading(QStringLiteral("Connecting your account")),
        steps({
            QStringLiteral("Click **Connect Account…** in the welcome screen, or the **+** button "
                           "at the top of the sidebar."),
            QStringLiteral("Click **Open Cloudflare Dashboard** and create an API token "
                           "(**Admin Read & Write** is recommended)."),
            QStringLiteral("Copy the **Token value** that Cloudflare shows once and paste it into "
                           "Cairnbox."),
            QStringLiteral("Paste your **Account ID**, or the S3 endpoint URL: Cairnbox extracts "
                           "the ID from it."),
            QStringLiteral("Click **Connect**. Cairnbox checks the token with Cloudflare, makes "
                           "sure it can reach R2, and adds the account to the sidebar."),
        }),
        note(QStringLiteral("Cairnbox never sees your Cloudflare password. The API token can be "
                            "revoked from the dashboard at any time, which immediately cuts off "
                            "Cairnbox's access.")),
        link(QStringLiteral("Cloudflare R2 documentation"), kDocs + QStringLiteral("/r2/")),
    };
}

// Walks through the token page in order and then tells the resulting values apart. The warning
// directly follows the last step because that step is the one moment at which the value can be
// copied.
QList<HelpBlock> creatingToken()
{
    // Blocks lean on their neighbours: the paragraph ending in "several values:" introduces the
    // bullets after it, so the two must stay together. The bullets separate the values by length
    // and use, since an Access Key ID and an Account ID are both 32 hex characters and only the 64
    // character secret stands out by size. The endpoint sits in backticks because Markdown would
    // otherwise take the angle brackets of <account-id> for an HTML tag.
    return {
        paragraph(QStringLiteral("R2 uses API tokens for access. Cairnbox turns a token into the "
                                 "S3-compatible keys it needs, so you only copy one value.")),
        steps({
            QStringLiteral("In Cairnbox's connect sheet, click **Open Cloudflare Dashboard**. "
                           "It opens the R2 API tokens page (sign in if asked)."),
            QStringLiteral("Click **Create Account API token** (or *Create User API token*; both "
                           "work)."),
            QStringLiteral("Give it a name, for example *Cairnbox on my computer*."),
            QStringLiteral("Under **Permissions**, choose **Admin Read & Write** to be able to "
                           "create and delete buckets, or **Object Read & Write** to work with "
                           "files only."),
            QStringLiteral("Leave **Apply to all buckets** selected unless you want to limit "
                           "access."),
            QStringLiteral("Optionally set a TTL (expiry) or restrict the token to your IP "
                           "addresses."),
            QStringLiteral("Click **Create API Token**."),
            QStringLiteral("On the next page, copy the **Token value** (the first value shown) "
                           "and paste it into Cairnbox."),
        }),
        warning(QStringLiteral("Cloudflare shows the token value only once. If you lose it, "
                               "simply create a new token.")),
        heading(QStringLiteral("Which value is which?")),
        paragraph(QStringLiteral("After you create a token, Cloudflare shows several values:")),
        bullets({
            QStringLiteral("**Token value**: what the *Sign in via Cloudflare* tab wants; about "
                           "40 letters and digits."),
            QStringLiteral("**Access Key ID**: 32 hex characters. It looks like an Account ID but "
                           "is not one; you need it only for the *S3 Keys* tab."),
            QStringLiteral("**Secret Access Key**: 64 hex characters, needed only for the *S3 "
                           "Keys* tab."),
            QStringLiteral("**Endpoint**: your account's S3 endpoint, "
                           "`https://<account-id>.r2.cloudflarestorage.com`. You can paste it "
                           "into the Account ID field."),
        }),
        note(QStringLiteral("Tokens limited to specific buckets can't list all buckets, so the "
                            "sidebar may show an error. Use “Apply to all buckets” for the best "
                            "experience.")),
        link(QStringLiteral("Cloudflare: Authentication & API tokens"),
             kDocs + QStringLiteral("/r2/api/tokens/")),
    };
}

// The closing warning is there because length alone cannot tell an Account ID from an Access Key
// ID.
QList<HelpBlock> accountID()
{
    // The sample ID is the sixteen hex digits written twice, 16 + 16 = 32 characters, and must
    // keep that length to agree with the sentence around it. In the address examples the code span
    // is closed before the bold part and opened again after it, because asterisks inside backticks
    // are shown literally instead of making text bold. The paragraph that starts with "Cairnbox
    // accepts any of these" refers back to the bullets, so it has to come after them.
    return {
        paragraph(QStringLiteral("Your Cloudflare Account ID is a 32-character hexadecimal code "
                                 "such as `0123456789abcdef0123456789abcdef`. You can find it in "
                                 "several places:")),
        bullets({
            QStringLiteral("On the **R2 Object Storage** overview page, in the *Account Details* "
                           "panel, with a copy button next to it."),
            QStringLiteral("In the dashboard's address bar: "
                           "`dash.cloudflare.com/`**`<account-id>`**`/…`"),
            QStringLiteral("In the **S3 endpoint** shown after creating a token: "
                           "`https://`**`<account-id>`**`.r2.cloudflarestorage.com`"),
        }),
        paragraph(QStringLiteral("Cairnbox accepts any of these (the bare ID, the endpoint URL or "
                                 "the endpoint host name) and extracts the ID. Pasting an EU or "
                                 "FedRAMP endpoint also selects the matching jurisdiction.")),
        warning(QStringLiteral("Don't paste the token's **Access Key ID** — it is also 32 hex "
                               "characters but identifies the token, not your account. Cairnbox "
                               "detects this mix-up and corrects it when it can.")),
    };
}

// Covers the other way to connect, for readers who already hold a key pair. The labels in bold
// repeat the wording of the connect sheet by hand, so a renamed tab or button has to be changed
// here too, and in the token article, which also names the *S3 Keys* tab.
QList<HelpBlock> s3Keys()
{
    return {
        paragraph(QStringLiteral("If you already have S3-compatible credentials for R2 (for "
                                 "example from another tool), use the **S3 Keys** tab in the "
                                 "connect sheet instead of a token.")),
        steps({
            QStringLiteral("Enter a display name and your **Account ID**."),
            QStringLiteral("Paste the **Access Key ID** and **Secret Access Key**."),
            QStringLiteral("Pick the jurisdiction your buckets live in."),
            QStringLiteral("Click **Test Connection** to confirm the keys work, then **Add "
                           "Account**."),
        }),
        note(QStringLiteral("If you paste an API token value into the Secret Access Key field by "
                            "mistake, Cairnbox will suggest switching to the Cloudflare sign-in "
                            "tab.")),
        paragraph(QStringLiteral("To edit an account later (rename it, change its jurisdiction or "
                                 "rotate keys), right-click its name in the sidebar and choose "
                                 "**Edit Account…**, or use **Settings → Accounts**.")),
    };
}

// The three host names differ only in the label after the account ID: none for the default, "eu"
// or "fedramp" for the others. The advice to add an account once per jurisdiction follows from the
// first paragraph, since one endpoint shows only the buckets of its own jurisdiction. The
// troubleshooting article points here by name for missing buckets.
QList<HelpBlock> jurisdictions()
{
    return {
        paragraph(QStringLiteral("R2 buckets can be created with a **jurisdiction** that "
                                 "guarantees where data is stored. Each jurisdiction has its own "
                                 "endpoint, and a bucket is visible only through the endpoint of "
                                 "its jurisdiction.")),
        bullets({
            QStringLiteral("**Default**: `<account-id>.r2.cloudflarestorage.com`, for most "
                           "buckets."),
            QStringLiteral("**European Union**: `<account-id>.eu.r2.cloudflarestorage.com`"),
            QStringLiteral("**FedRAMP**: `<account-id>.fedramp.r2.cloudflarestorage.com`, for "
                           "enterprise accounts."),
        }),
        paragraph(QStringLiteral("If you have buckets in more than one jurisdiction, add the same "
                                 "Cloudflare account to Cairnbox once per jurisdiction, for "
                                 "example *My Account* and *My Account (EU)*. The same token "
                                 "serves both.")),
        note(QStringLiteral("If a bucket you see in the dashboard is missing from the sidebar, "
                            "check its jurisdiction.")),
    };
}

// Needs a callable keys: an empty std::function throws std::bad_function_call when it is called
// for the refresh shortcut.
QList<HelpBlock> browsing(const KeyText &keys)
{
    // The last bullet is one string made of three parts, with the bold markers split between the
    // outer two. With "Ctrl+R" from keys it becomes "Press **Ctrl+R** to refresh after changes
    // made elsewhere." Dropping either marker leaves the other one unpaired. The shortcuts table
    // lists F5 for the same action, while this sentence names only the first combination.
    return {
        paragraph(QStringLiteral("Select a bucket in the sidebar to see its contents. R2 has no "
                                 "real folders: objects whose names contain `/` are grouped into "
                                 "folders, as in the Cloudflare dashboard.")),
        bullets({
            QStringLiteral("**Double-click** a folder to open it, or a file to preview it with "
                           "Quick Look."),
            QStringLiteral("Use the **path bar** (breadcrumbs) or the back and forward buttons to "
                           "move around."),
            QStringLiteral("Click a **column header** to sort by name, size, kind or date."),
            QStringLiteral("Type in the **Filter** field in the toolbar to narrow down the "
                           "current folder."),
            QStringLiteral("**Right-click** items for more actions: Get Info, Download, Copy "
                           "Pre-signed URL, Rename, Delete."),
            QStringLiteral("Press **") + keys(Qt::CTRL | Qt::Key_R) +
                QStringLiteral("** to refresh after changes made elsewhere."),
        }),
    };
}

// Calls keys for upload, download and the transfer list. These combinations are written out here
// and again in shortcuts(), so a changed shortcut must be edited in both places or the two
// articles disagree.
QList<HelpBlock> transfers(const KeyText &keys)
{
    // Each spelled shortcut stands between a literal ending in "(" and one starting with ")",
    // giving for example "(Ctrl+U)." The plus signs hold such an entry together as one list item;
    // a comma in place of one would still compile but split the sentence into separate bullets.
    return {
        heading(QStringLiteral("Uploading")),
        bullets({
            QStringLiteral("**Drag files or folders** from the file manager onto the file list. "
                           "Folders are uploaded with their full structure."),
            QStringLiteral("Or choose **File → Upload Files…** (") + keys(Qt::CTRL | Qt::Key_U) +
                QStringLiteral(")."),
            QStringLiteral("Large files are sent as **multipart uploads** in 100 MB parts, one "
                           "after another. The size threshold is in **Settings → General**."),
            QStringLiteral("An object with the same name in the same folder is **replaced** by "
                           "the upload; that is how R2 works."),
        }),
        heading(QStringLiteral("Downloading")),
        bullets({
            QStringLiteral("Select items and choose **File → Download** (") +
                keys(Qt::CTRL | Qt::Key_D) + QStringLiteral("), or right-click → **Download**."),
            QStringLiteral("Downloading a folder downloads everything inside it."),
            QStringLiteral("Downloads **never overwrite** your files: when a file with the same "
                           "name exists, the new one is saved as “name 2”."),
            QStringLiteral("Set a default download folder in **Settings → General** to make the "
                           "save dialog start there."),
        }),
        heading(QStringLiteral("The transfer queue")),
        paragraph(QStringLiteral("When the connection drops or R2 is briefly unavailable, "
                                 "Cairnbox retries automatically a few times before reporting an "
                                 "error. Large uploads retry only the part that failed, not the "
                                 "whole file.")),
        paragraph(QStringLiteral("Active transfers are shown in a bar at the bottom of the "
                                 "window. **View → Show Transfers** (") +
                  keys(Qt::CTRL | Qt::SHIFT | Qt::Key_T) +
                  QStringLiteral(") shows the full list with progress, speed and cancel buttons. "
                                 "How many transfers run at once is set in Settings.")),
    };
}

// The statement that deleting the token ends every link made with it is repeated in the security
// article under "Revoking access"; keep the two in agreement. The menu label includes its fixed
// duration, "(1 hour)", while other durations are described through Get Info.
QList<HelpBlock> sharing()
{
    return {
        paragraph(QStringLiteral("A **pre-signed URL** is a temporary link that lets anyone "
                                 "download a single file, without a Cloudflare account, while "
                                 "your bucket stays private.")),
        bullets({
            QStringLiteral("Right-click a file → **Copy Pre-signed URL (1 hour)** for a quick "
                           "link."),
            QStringLiteral("Or choose **Get Info** and pick a different expiry before clicking "
                           "**Copy Link**."),
        }),
        warning(QStringLiteral("Anyone who has the link can download the file until it expires. "
                               "Links are signed with your token, so deleting that token in the "
                               "Cloudflare dashboard invalidates every link made with it.")),
        note(QStringLiteral("Links are generated on your computer; nothing is uploaded to create "
                            "them.")),
    };
}

// Calls keys for New Bucket, New Folder and Delete, which shortcuts() lists too.
QList<HelpBlock> managing(const KeyText &keys)
{
    // Bullets open with a bold label, and where a bold menu path follows, the space between them
    // is needed: without it the closing and opening asterisks would run together as four. The note
    // on permissions applies to the bucket bullets above it, so it stands before the next heading.
    // The rename bullet gives the order of work, copy first and delete afterwards, because that
    // order is why a failed copy leaves the old objects in place.
    return {
        heading(QStringLiteral("Buckets")),
        bullets({
            QStringLiteral("**New bucket:** **File → New Bucket…** (") +
                keys(Qt::CTRL | Qt::Key_N) +
                QStringLiteral("), or right-click an account in the sidebar. Names are 3–63 "
                               "characters of lowercase letters, numbers and hyphens; a location "
                               "hint keeps data near your users."),
            QStringLiteral("**Delete bucket:** right-click it → **Delete Bucket…**. R2 deletes "
                           "only empty buckets."),
            QStringLiteral("**Properties:** right-click → **Properties…** shows the endpoint, "
                           "creation date and total size."),
        }),
        note(QStringLiteral("Creating and deleting buckets needs a token with **Admin Read & "
                            "Write** permission.")),
        heading(QStringLiteral("Folders and files")),
        bullets({
            QStringLiteral("**New folder:** **File → New Folder** (") +
                keys(Qt::CTRL | Qt::SHIFT | Qt::Key_N) + QStringLiteral(")."),
            QStringLiteral("**Rename:** right-click → **Rename…**. R2 cannot rename in place, so "
                           "Cairnbox first copies everything to the new name and deletes the old "
                           "objects only afterwards. If a copy fails, the copies are removed and "
                           "nothing changes. Renaming a large folder can take a while."),
            QStringLiteral("**Delete:** select items and press Delete (") + keys(Qt::Key_Delete) +
                QStringLiteral("), or right-click → Delete. Deleting a folder removes everything "
                               "inside it; this cannot be undone."),
        }),
    };
}

// The only article with Shortcuts blocks. The combinations are written out by hand instead of
// being read from the menus, so a new or changed command needs an edit here.
QList<HelpBlock> shortcuts(const KeyText &keys)
{
    // Turns rows of combinations and an action into one block. It captures keys by reference,
    // which is sound because the lambda is used only inside this function and the finished block
    // holds its own strings.
    const auto table = [&keys](const QList<std::pair<QList<QKeyCombination>, QString>> &rows) {
        HelpBlock block;
        block.kind = Kind::Shortcuts;
        for (const auto &[combinations, action] : rows) {
            // Started afresh for each row, so alternatives from one row do not leak into the next.
            QStringList shown;
            for (const QKeyCombination combination : combinations)
                shown.append(keys(combination));
            // Alternatives share one cell: Refresh has two combinations, so spellings of "Ctrl+R"
            // and "F5" give "Ctrl+R, F5". A row with a single combination gets no comma.
            block.shortcuts.append(HelpBlock::Shortcut{shown.join(QStringLiteral(", ")), action});
        }
        return block;
    };
    // Within a row the inner braces hold the alternatives in display order. A bare Qt::Key
    // converts to a combination without modifiers, which is why Qt::Key_F5 can stand beside
    // Qt::CTRL | Qt::Key_R. The two tables keep window-wide commands apart from keys meant for the
    // file listing.
    return {
        heading(QStringLiteral("Menu commands")),
        table({
            {{Qt::CTRL | Qt::Key_N}, QStringLiteral("New Bucket")},
            {{Qt::CTRL | Qt::SHIFT | Qt::Key_N}, QStringLiteral("New Folder")},
            {{Qt::CTRL | Qt::Key_U}, QStringLiteral("Upload Files")},
            {{Qt::CTRL | Qt::Key_D}, QStringLiteral("Download Selection")},
            {{Qt::CTRL | Qt::Key_1}, QStringLiteral("View as List")},
            {{Qt::CTRL | Qt::Key_2}, QStringLiteral("View as Icons")},
            {{Qt::CTRL | Qt::Key_3}, QStringLiteral("View as Tree")},
            {{Qt::CTRL | Qt::Key_BracketLeft, Qt::ALT | Qt::Key_Left}, QStringLiteral("Back")},
            {{Qt::CTRL | Qt::Key_BracketRight, Qt::ALT | Qt::Key_Right}, QStringLiteral("Forward")},
            {{Qt::CTRL | Qt::Key_Up, Qt::ALT | Qt::Key_Up}, QStringLiteral("Enclosing Folder")},
            {{Qt::CTRL | Qt::Key_R, Qt::Key_F5}, QStringLiteral("Refresh")},
            {{Qt::CTRL | Qt::SHIFT | Qt::Key_T}, QStringLiteral("Show Transfers")},
            {{Qt::CTRL | Qt::Key_Comma}, QStringLiteral("Settings")},
            {{Qt::Key_F1, Qt::CTRL | Qt::Key_Question}, QStringLiteral("Cairnbox Help")},
            {{Qt::CTRL | Qt::Key_W}, QStringLiteral("Close Window")},
            {{Qt::CTRL | Qt::Key_Q}, QStringLiteral("Quit")},
        }),
        heading(QStringLiteral("In the file listing")),
        table({
            {{Qt::Key_Return, Qt::Key_Enter}, QStringLiteral("Open Selection")},
            {{Qt::Key_Space}, QStringLiteral("Quick Look")},
            {{Qt::Key_F2}, QStringLiteral("Rename")},
            {{Qt::Key_Delete}, QStringLiteral("Delete Selection")},
            {{Qt::Key_Menu, Qt::SHIFT | Qt::Key_F10}, QStringLiteral("Show the Item's Menu")},
            {{Qt::Key_Escape}, QStringLiteral("Close Quick Look, or Clear the Filter")},
        }),
    };
}

// Names and paths are in backticks so that Markdown leaves their characters alone. These
// statements describe behaviour implemented elsewhere, so a change to how accounts or secrets are
// stored, or to which servers are contacted, has to be reflected in this text.
QList<HelpBlock> security()
{
    return {
        bullets({
            QStringLiteral("**Secrets stay in the system keyring.** Your Secret Access Key is "
                           "stored in your login keyring under `app.cairnbox.Cairnbox`; nothing "
                           "secret is written to disk."),
            QStringLiteral("**The token value is not kept.** When you sign in via Cloudflare it "
                           "is used once to derive the S3 key and then discarded."),
            QStringLiteral("**The account list** (names, Account IDs, Access Key IDs, no "
                           "secrets) lives in `~/.local/share/Cairnbox/accounts.json`."),
            QStringLiteral("**Cairnbox talks only to Cloudflare:** `api.cloudflare.com` while an "
                           "account is being connected, and your R2 endpoint afterwards. No "
                           "analytics, telemetry or other servers."),
            QStringLiteral("**Removing an account** deletes its secret from the system "
                           "keyring."),
        }),
        heading(QStringLiteral("Revoking access")),
        paragraph(QStringLiteral("To cut off Cairnbox completely, delete its API token in the "
                                 "Cloudflare dashboard under **R2 → Manage API tokens**. This "
                                 "also invalidates any pre-signed links created with it.")),
    };
}

// Each heading is a symptom and the blocks up to the next heading are its answer. Only the order
// in the list ties them together, so move a heading and its blocks as a unit. Quoted headings
// repeat messages the user sees, which lets a search for the message find this topic, provided the
// wording stays the same.
QList<HelpBlock> troubleshooting()
{
    return {
        heading(QStringLiteral("“Cloudflare rejected this token”")),
        bullets({
            QStringLiteral("Make sure you pasted the **Token value**, not the Access Key ID or "
                           "Secret Access Key."),
            QStringLiteral("With an *Account API token*, the Account ID field must be filled "
                           "in."),
            QStringLiteral("The token may have expired (TTL) or be restricted to other IP "
                           "addresses."),
        }),
        heading(QStringLiteral("“Could not reach …cloudflarestorage.com”")),
        paragraph(QStringLiteral("The Account ID is most likely wrong. Copy it again from the R2 "
                                 "overview page; it must be exactly 32 hex characters.")),
        heading(QStringLiteral("“Access Denied” in the sidebar")),
        bullets({
            QStringLiteral("The token may be limited to specific buckets: create one that "
                           "applies to all buckets."),
            QStringLiteral("Read-only tokens can browse and download but not upload, rename or "
                           "delete."),
            QStringLiteral("R2 may not be activated on this Cloudflare account yet: open R2 in "
                           "the dashboard once to enable it."),
        }),
        heading(QStringLiteral("Buckets are missing")),
        paragraph(QStringLiteral("Buckets created in the EU or FedRAMP jurisdiction appear only "
                                 "when the account is set to that jurisdiction. See "
                                 "*Jurisdictions*.")),
        heading(QStringLiteral("“The request signature … does not match”")),
        paragraph(QStringLiteral("The Secret Access Key is wrong, or your computer's clock is far "
                                 "off: check the date and time settings of your desktop, then "
                                 "edit the account and re-enter the key.")),
        heading(QStringLiteral("Still stuck?")),
        paragraph(QStringLiteral("Remove the account and connect it again with a freshly created "
                                 "token; this is usually the fastest fix.")),
    };
}

} // namespace

// Picks the fields by kind, so a value left in a field that the kind does not use is not searched.
// Inside this member, text and shortcuts mean the block's own fields, which hide the builder
// functions of the same names above.
QString HelpBlock::searchableText() const
{
    switch (kind) {
    case Kind::Paragraph:
    case Kind::Heading:
    case Kind::Note:
    case Kind::Warning:
    case Kind::Link:
        // Markers stay in, so in "**Cloudflare R2** object storage" the query "R2 object" finds
        // nothing: two asterisks stand between the words.
        return text;
    case Kind::Steps:
    case Kind::Bullets:
        // The space keeps the last word of one item from fusing with the first of the next. It
        // also means that a query can match across two neighbouring items.
        return items.join(u' ');
    // A row with keys "Ctrl+R, F5" and action "Refresh" becomes "Ctrl+R, F5 Refresh", so either
    // the key or the command finds it.
    case Kind::Shortcuts: {
        QStringList rows;
        for (const Shortcut &row : shortcuts)
            rows.append(row.keys + u' ' + row.action);
        return rows.join(u' ');
    }
    }
    // Reached only if kind holds a value outside the enum. The switch has no default, so compilers
    // that check enum switches can report a newly added kind.
    return {};
}

// Only Browsing, Transfers, Managing and Shortcuts use keyText; for the other topics it is never
// called. Each call assembles the whole list again, so a caller that needs it repeatedly should
// keep the result.
QList<HelpBlock> helpBlocks(HelpTopic topic, const KeyText &keyText)
{
    switch (topic) {
    case HelpTopic::GettingStarted:
        return gettingStarted();
    case HelpTopic::CreatingToken:
        return creatingToken();
    case HelpTopic::AccountID:
        return accountID();
    case HelpTopic::S3Keys:
        return s3Keys();
    case HelpTopic::Jurisdictions:
        return jurisdictions();
    case HelpTopic::Browsing:
        return browsing(keyText);
    case HelpTopic::Transfers:
        return transfers(keyText);
    case HelpTopic::Sharing:
        return sharing();
    case HelpTopic::Managing:
        return managing(keyText);
    case HelpTopic::Shortcuts:
        return shortcuts(keyText);
    case HelpTopic::Security:
        return security();
    case HelpTopic::Troubleshooting:
        return troubleshooting();
    }
    // Every listed topic returns above, so an empty article comes only from a value outside the
    // enum.
    return {};
}
