// The rational knot distance tool: loads the one-move matrix of the rational knot table and writes
// the command script that draws neighbours, random paths or all shortest paths between two knots.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

constexpr int kDistanceDataBytes = 282752;  // 1504 x 1504 bits
constexpr int kDistanceGuard = 2718281;     // the constructor's first argument

struct GraphNode {
    int mark = 0, distance = 0, distance_a = 0, distance_b = 0;
    int p = 0, q = 0, slot = 0;
    bool rational = false;
    GraphNode* next = nullptr;
    GraphNode* parent = nullptr;
    double x = 0, y = 0, z = 0;
    int order_in_level = 0;
};

struct GraphEdge {
    int from = 0, to = 0, level = 0;
    double from_pos[3] = {0, 0, 0}, to_pos[3] = {0, 0, 0};
};

extern std::string distance_error;
extern std::vector<std::string> distance_output_lines;
extern bool distance_verbose;
extern bool settle_embedding;
extern std::string distance_scratch_dir;  // empty: the preferences folder, where "&" names resolve
extern FILE* distance_script_stream;      // where the script goes (standard output)

bool distance_data_loaded();
bool distance_one_move(int i, int j);  // false when no data is loaded
void set_distance_error(const std::string& message);
bool knot_distance_main(const std::vector<int>& args, const std::string& data_path);
bool load_distance_data(const std::string& path);
bool shortest_path_graph(int slot_a, int slot_b, std::vector<GraphNode>& nodes, std::vector<char>& path, int* distance,
                         int* node_count);
bool distance_graph_script(int a, int b, const int* slot_p, const int* slot_q, int flags, int c, int d,
                           const std::string& scratch_dir, int n);

void graph_queue_push(GraphNode* node);
GraphNode* graph_queue_pop();
void graph_expand_node(std::vector<GraphNode>& nodes, GraphNode* node);
void graph_clear_rational(std::vector<GraphNode>& nodes, int p, int q);
void graph_remove_edge(std::vector<char>& matrix, int i, int j);

void write_distance_error_script(const std::string& message, int argc, char** argv, bool temp_files_in_use,
                                 bool show_whereis);
void write_distance_message_script(const std::string& text);
std::string unescape_hex_argument(const std::string& text);
void write_missing_label(FILE* stream, char end_letter, int component);
