// The one place that calls every module's command registration.
#include "app/register_all.h"

#include "app/reset.h"
#include "construct/entangling.h"
#include "construct/lsystem.h"
#include "core/command.h"
#include "invariants/alexander.h"
#include "dynamics/masses.h"
#include "dynamics/rotors.h"
#include "core/files.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "model/knot_memory.h"
#include "io/knot_info.h"
#include "io/knot_sequence.h"
#include "io/load_save.h"
#include "io/movie.h"
#include "io/zoo.h"
#include "construct/diagram.h"
#include "construct/knot_cut.h"
#include "construct/reshaping.h"
#include "model/component_surgery.h"
#include "dynamics/fitting.h"
#include "dynamics/mangling.h"
#include "dynamics/pairs_command.h"
#include "invariants/crossing_code_command.h"
#include "render/colour/component_property_commands.h"
#include "render/overlays/info_overlay.h"
#include "model/component_commands.h"
#include "model/knot_modifications.h"
#include "model/component_groups.h"
#include "model/knot_objects.h"
#include "model/transformations.h"
#include "model/warps.h"
#include "model/hausdorff.h"
#include "render/objects/satellites.h"
#include "io/meta_section.h"
#include "model/component_pairs.h"
#include "ui/events/exhibits.h"
#include "ui/windows/graphics_init.h"
#include "ui/text/txt_command.h"
#include "lattice/lattice_loading.h"
#include "lattice/clk_command.h"
#include "lattice/clk_search_commands.h"
#include "lattice/clk_value_plot.h"
#include "lattice/fugacity_table.h"
#include "lattice/lattice_sites.h"
#include "lattice/clk_obstacles.h"
#include "lattice/data_recorder.h"
#include "lattice/eqclass.h"
#include "ui/pages/clk_panel.h"
#include "ui/pages/main_pages.h"
#include "ui/pages/tool_pages.h"
#include "ui/pages/construction_pages.h"
#include "ui/pages/surface_page.h"
#include "ui/panel/user_buttons.h"
#include "ui/windows/window_commands.h"
#include "fourd/fourd.h"
#include "celtic/celtic_command.h"
#include "interop/lua.h"
#include "interop/lua_command.h"
#include "interop/midi.h"
#include "interop/notify.h"
#include "interop/openal_sound.h"
#include "interop/osc.h"
#include "interop/procomp.h"
#include "interop/placeholders.h"
#include "interop/test_command.h"
#include "interop/plugins.h"
#include "interop/process_links.h"
#include "celtic/celtic_file.h"
#include "dna/dna_loop.h"
#include "dna/worms.h"
#include "scenery/bspline.h"
#include "scenery/ascii_view.h"
#include "scenery/delaunay.h"
#include "scenery/dla.h"
#include "scenery/scenery_drawing.h"
#include "scenery/field_lines.h"
#include "scenery/proximity_map.h"
#include "scenery/particles.h"
#include "scenery/star_catalogue.h"
#include "scenery/wavefront.h"
#include "scenery/blocks.h"
#include "scenery/image_readers.h"
#include "render/stereo/accumulation.h"
#include "render/stereo/anaglyph.h"
#include "render/stereo/stereo.h"
#include "ui/camera/flights.h"
#include "ui/events/function_keys.h"
#include "ui/windows/portals.h"
#include "ui/windows/viewport_objects.h"

// Builds the program's whole command table by calling one registration routine after another; it
// computes nothing and keeps no state of its own. Routines whose modules have a header come in
// through the includes, and the rest are declared by hand in the two blocks below, so adding a
// module takes a declaration from either source plus a call in the list. Start-up runs the list
// once, straight through, before it reads options or opens windows. The routines return nothing,
// so the list can't react to one that fails, and it always runs to its end.
void register_registry_commands();
void register_dispatch_statistics_commands();
void register_exit_commands();
void register_shell_commands();
void register_requirement_commands();
void register_timed_command_commands();
void register_timer_commands();
void register_random_commands();
void register_construction_commands();
void register_outside_constructor_commands();
void register_graph_commands();
void register_crossing_commands();
void register_measure_commands();
void register_stats_command();
void register_conway_commands();
void register_knot_table_commands();
void register_cat_command();
void register_tangle_commands();
void register_tholder_commands();
void register_template_command();
void register_tsolver_commands();
void register_braid_commands();
void register_panel_commands();
void register_help_commands();
void register_menu_commands();
void register_tab_commands();
void register_view_string_commands();
void register_utility_sphere_commands();
void register_clip_plane_commands();
// This name does not follow the register_ pattern, yet the routine is called from the same list,
// between the clip plane and txt registrations. A search for register_ alone misses it.
void install_panel_eps();
void register_force_commands();
void register_anchor_commands();
void register_relax_step_commands();
void register_relax_commands();
void register_energy_commands();
void register_interaction_commands();
void register_zoo_grid_modes();
void register_velmora_view_mode();
void register_trackball_commands();
void register_edit_commands();
void register_edit_page();
void register_select_commands();
void register_sketch_commands();
void register_keyboard_commands();
void register_view_rotation_commands();

// These hand-written prototypes are not checked against the modules that define the routines. If a
// name or a parameter list changes there, this file still compiles and the mismatch shows only
// when the program is linked, so change both places together. The order of the declarations has no
// effect: register_zangle_command is declared far down here but is called second.
void register_colour_commands();
void register_render_mode_commands();
void register_material_commands();
void register_trough_commands();
void register_cross_section_commands();
void register_bead_colour_commands();
void register_texture_commands();
void register_shader_commands();
void register_alias_commands();
void register_memo_commands();
void register_meta_commands();
void register_zangle_command();
void register_condition_commands();
void register_history_command();
void register_camera_commands();
void register_cone_commands();
void register_display_commands();
void register_special_commands();
void register_light_commands();
void register_fog_commands();
void register_line_drawing_commands();
void register_dxf_commands();
void register_postscript_commands();
void register_draw_method_commands();
void register_face_hook_commands();
void register_radius_machine_commands();
void register_view_animation_commands();
void register_obj_export_commands();
void register_image_file_commands();
void register_tiled_image_commands();
void register_frame_commands();
void register_lximgout_command();
void register_stl_jvx_commands();
void register_nurbs_commands();
void register_spun_export_commands();
void register_wavefront_commands();
void register_mrc_commands();
void register_voxel_commands();
void register_sound_commands();
void register_qmap_commands();

// start_program calls this after wire_all_hooks and start_program_clock, but before
// init_window_table, set_default_parameters and read_startup_options. A registration routine may
// therefore count on that wiring having run, but must not read window sizes, parameter values or
// command-line options, because start-up has not filled them in yet. Work that depends on those
// belongs in the command's handler, which runs later.
void register_all_commands() {
    register_registry_commands();
    register_zangle_command();
    // Start-up calls set_default_parameters only after this whole list has returned, so
    // registration comes first and the default values follow.
    register_parameter_commands();
    register_exit_commands();
    // This runs in text-only sessions too. Start-up can still clear graphics_enabled after the
    // list, when it finds no display, so a test of that flag belongs in a handler at the time it
    // runs and not in the registration.
    register_graphics_commands();
    register_search_path_commands();
    // The start-up scripts are read near the end of start_program, so their lines can use commands
    // from anywhere in this list, not only those registered above this point.
    register_script_commands();
    // load_preferences also runs long after this list, just before the start-up scripts, so what
    // is registered here is in place when the preferences are loaded.
    register_preference_commands();
    register_timed_command_commands();
    register_exhibit_commands();
    register_timer_commands();
    // Another call outside the register_ naming pattern. It takes no arguments and has its fixed
    // place between the timer and the knot memory registrations; keep it when sorting or
    // regrouping the list by name.
    DISPATCH_window();
    register_knot_memory_commands();
    register_component_commands();
    register_pairs_command();
    register_lsystem_commands();
    register_mass_commands();
    register_rotor_commands();
    register_crossing_code_command();
    register_component_property_commands();
    register_knot_modification_commands();
    register_mangle_commands();
    register_diagram_commands();
    register_satellite_commands();
    register_hausdorff_commands();
    register_knot_object_commands();
    register_transformation_commands();
    register_fitting_commands();
    register_warp_commands();
    register_group_command();
    register_requirement_commands();
    register_shell_commands();
    register_component_pair_commands();
    register_random_commands();
    register_construction_commands();
    register_outside_constructor_commands();
    register_entangling_command();
    register_graph_commands();
    register_crossing_commands();
    register_measure_commands();
    register_alexander_commands();
    register_stats_command();
    register_conway_commands();
    register_tangle_commands();
    register_tholder_commands();
    register_template_command();
    register_tsolver_commands();
    register_braid_commands();
    // The reset runs "panel on" only after command_exists has confirmed the word "panel". If its
    // registration were lost, the reset would skip that line without any message.
    register_panel_commands();
    register_help_commands();
    register_menu_commands();
    register_tab_commands();
    register_view_string_commands();
    register_utility_sphere_commands();
    register_clip_plane_commands();
    install_panel_eps();
    register_txt_commands();
    register_file_commands();
    register_sequence_command();
    register_zoo_command();
    register_movie_commands();
    register_knot_table_commands();
    register_cat_command();
    register_relax_step_commands();
    register_force_commands();
    register_anchor_commands();
    register_relax_commands();
    register_energy_commands();
    register_interaction_commands();
    register_zoo_grid_modes();
    register_velmora_view_mode();
    register_trackball_commands();
    register_edit_commands();
    register_edit_page();
    register_select_commands();
    register_sketch_commands();
    register_keyboard_commands();
    register_function_key_commands();
    register_portal_commands();
    // The reset depends on "vport" in the same quiet way: it runs "vport map 1 0" if the word is
    // known and otherwise goes straight on to setting the GL viewport.
    register_viewport_commands();
    register_view_rotation_commands();
    // Both start-up and the reset run "colour init", each behind a command_exists check. Should
    // "colour" drop out of the table, both would carry on without the colour initialisation and
    // without a complaint, so test that command after changing this part of the list.
    register_colour_commands();
    register_display_commands();
    register_backdrop_command();
    register_special_commands();
    register_render_mode_commands();
    register_material_commands();
    register_trough_commands();
    register_cross_section_commands();
    register_bead_colour_commands();
    register_texture_commands();
    register_shader_commands();
    register_alias_commands();
    register_memo_commands();
    register_meta_commands();
    register_meta_section();
    register_condition_commands();
    // Adds reset, record, chkmouse and NONPROP. The reset looks up the other commands it runs,
    // such as "panel" and "colour", by name each time it executes, so this call need not come
    // after theirs.
    register_reset_commands();
    register_history_command();
    register_camera_commands();
    register_flight_commands();
    register_accum_commands();
    register_stereo_commands();
    register_anaglyph_commands();
    register_draw_method_commands();
    register_face_hook_commands();
    register_radius_machine_commands();
    register_view_animation_commands();
    register_4d_commands();
    register_dxf_commands();
    register_obj_export_commands();
    register_image_file_commands();
    register_tiled_image_commands();
    register_frame_commands();
    register_stl_jvx_commands();
    register_nurbs_commands();
    register_spun_export_commands();
    // Not the same routine as register_wavefront_ring_commands further down. This one is declared
    // by hand in this file, the other comes from an included header, and both calls are needed.
    register_wavefront_commands();
    register_mrc_commands();
    register_voxel_commands();
    register_sound_commands();
    register_qmap_commands();
    register_postscript_commands();
    register_cone_commands();
    register_fog_commands();
    register_light_commands();
    register_line_drawing_commands();
    register_lattice_commands();
    register_celtic_command();
    register_lua_command();
    register_notify_command();
    register_osc_command();
    register_procomp_commands();
    register_oal_commands();
    register_say_play_commands();
    register_video_commands();
    register_placeholder_commands();
    register_test_commands();
    // Runs whether or not the session ends up in shm mode: start-up settles shm_mode after this
    // list, clearing it again if shm_start_twin fails.
    register_shm_command();
    register_plugin_command();
    register_lximgout_command();
    register_celtic_file_section();
    register_dna_looping_command();
    register_dna_loop_files();
    register_dna_worm_commands();
    register_bfacf_commands();
    register_clk_site_commands();
    register_clk_parameter_commands();
    register_clk_obstacle_commands();
    register_clk_readout_commands();
    register_clk_search_commands();
    register_data_commands();
    register_eqclass_commands();
    register_plot_commands();
    // No graphics window is open at this point, since start_graphics and open_graphics_windows
    // come later in start-up. OpenGL calls need a current context, so this routine and the page
    // routines below can announce a page but cannot draw it.
    register_clk_panel();
    register_dla_commands();
    register_scenery_commands();
    register_wavefront_ring_commands();
    register_map_commands();
    register_delaunay_commands();
    register_field_commands();
    register_ascii_commands();
    register_particles_command();
    register_star_commands();
    register_spline_commands();
    register_main_pages();
    register_tool_pages();
    register_construction_pages();
    register_surface_page();
    register_user_button_commands();
    register_showpnm_commands();
    // Calls for new modules go above the closing statistics call. A routine that is declared but
    // never called here causes no compile error; its commands are simply unknown when a user or
    // script names them.
    register_block_commands();
    // Last, the dispatcher's own statistics commands.
    register_dispatch_statistics_commands();
}
