#pragma once

// The tables of the server store that hold users' scheme data, as its first schema version lays them
// down in the schema ordwen (which must exist): sections, their tables, the tables' fields, rows and
// cells. Plain text without Qt, so that a program that measures work on these tables directly (the
// benchmark's floor) lays down exactly what the store reads and writes. Part of schema version 1: never
// changed, only added to by later versions.

namespace Ordwen::HostEnv {

inline constexpr const char kServerDataTablesSql[] = R"SQL(
CREATE SEQUENCE ordwen.profile_version;
CREATE TABLE ordwen.profile_section(
    section_id bigserial PRIMARY KEY,
    user_id bigint NOT NULL, app_key text NOT NULL, name text NOT NULL,
    version bigint NOT NULL CHECK (version >= 0),
    UNIQUE(user_id, app_key, name), UNIQUE(section_id, user_id));
CREATE TABLE ordwen.profile_table(
    table_id bigserial PRIMARY KEY,
    section_id bigint NOT NULL, user_id bigint NOT NULL,
    position bigint NOT NULL, table_key text NOT NULL, is_nothing boolean NOT NULL,
    version bigint NOT NULL CHECK (version >= 0), row_count bigint NOT NULL CHECK (row_count >= 0),
    UNIQUE(section_id, table_key), UNIQUE(table_id, user_id),
    FOREIGN KEY(section_id, user_id) REFERENCES ordwen.profile_section(section_id, user_id) ON DELETE CASCADE);
CREATE TABLE ordwen.profile_field(
    table_id bigint NOT NULL, user_id bigint NOT NULL, position integer NOT NULL CHECK (position >= 0),
    name text NOT NULL, type integer NOT NULL CHECK (type >= 0), defined_size integer NOT NULL CHECK (defined_size >= 0),
    attributes integer NOT NULL,
    PRIMARY KEY(table_id, position),
    FOREIGN KEY(table_id, user_id) REFERENCES ordwen.profile_table(table_id, user_id) ON DELETE CASCADE);
CREATE TABLE ordwen.profile_row(
    row_id bigserial PRIMARY KEY, table_id bigint NOT NULL, user_id bigint NOT NULL,
    UNIQUE(row_id, user_id),
    FOREIGN KEY(table_id, user_id) REFERENCES ordwen.profile_table(table_id, user_id) ON DELETE CASCADE);
CREATE INDEX profile_row_by_table ON ordwen.profile_row(table_id, row_id);
CREATE TABLE ordwen.profile_cell(
    row_id bigint NOT NULL, user_id bigint NOT NULL, position integer NOT NULL CHECK (position >= 0),
    value_type smallint NOT NULL,
    int_value bigint, real_value double precision, text_value text, bytes_value bytea,
    PRIMARY KEY(row_id, position),
    FOREIGN KEY(row_id, user_id) REFERENCES ordwen.profile_row(row_id, user_id) ON DELETE CASCADE);
)SQL";

} // namespace Ordwen::HostEnv
